// The layers of the program, enforced: the core builds without Qt, and each folder includes only
// the folders below it. An include that goes up a layer fails here before it tangles the build.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>

namespace {

std::string sourceDir()
{
    return KALDEX_SOURCE_DIR;
}

// Which folder of a tree each folder may include (besides itself). The subsystems sit on the
// framework (shell) and below the program, the one layer that knows every window.
const std::map<std::string, std::set<std::string>>& coreLayers()
{
    static const std::set<std::string> below = {"base", "store", "config", "shell"};
    static const std::map<std::string, std::set<std::string>> table = {
        {"base", {}},
        {"store", {"base"}},
        {"tabular", {"base"}},
        {"config", {"base", "store"}},
        {"shell", {"base", "store", "config"}},
        {"formats", below},
        {"catalogues",
         {"base", "store", "config", "shell", "formats", "reports",
          "sql",    // the supplier window's "Consultas" opens the query window
          "cfdi"}}, // the customer and product windows' "Datos Fiscales"
        {"documents", {"base", "store", "config", "shell", "formats", "catalogues"}},
        {"inventory", {"base", "store", "config", "shell", "formats", "catalogues", "documents", "reports"}},
        {"ledgers", {"base", "store", "config", "shell", "formats", "catalogues"}},
        {"receivables", {"base", "store", "config", "shell", "catalogues", "reports"}},
        {"payables", {"base", "store", "config", "shell", "catalogues", "receivables", "reports"}},
        {"sales",
         {"base", "store", "config", "shell", "formats", "catalogues", "inventory", "ledgers", "documents",
          "receivables", "currencies", "reports", "cfdi"}},
        {"purchases",
         {"base", "store", "config", "shell", "formats", "catalogues", "inventory", "documents", "currencies",
          "receivables", "payables", "reports"}},
        {"reports", {"base", "store", "config", "shell", "formats", "tabular"}},
        {"demo", {"base", "store", "config", "shell", "formats"}},
        {"currencies", {"base", "store", "config", "shell", "formats", "catalogues"}},
        {"prices", {"base", "store", "config", "shell", "formats", "catalogues", "currencies"}},
        {"maintenance", {"base", "store", "config", "shell"}},
        // Electronic invoices read the sales tables directly, so the sales windows can call them.
        {"cfdi", {"base", "store", "config", "shell", "formats"}},
        {"program", {"base",    "store",     "config",      "shell",    "formats",    "catalogues", "inventory",
                     "ledgers", "sales",     "reports",     "demo",     "currencies", "prices",     "maintenance",
                     "cfdi",    "documents", "receivables", "payables", "purchases",  "sql",        "browser"}},
        {"sql", {"base", "store", "config", "shell", "tabular"}},
        {"browser", {"base", "store", "config", "shell", "formats", "catalogues", "documents", "maintenance", "sql"}},
    };
    return table;
}

// The views mirror the core: gui/<folder> may include its own core folder and everything that
// folder may include, the view folders below it, and the printing library.
const std::map<std::string, std::set<std::string>>& guiLayers()
{
    static const std::map<std::string, std::set<std::string>> table = [] {
        std::map<std::string, std::set<std::string>> out;
        for (const auto& [folder, allowed] : coreLayers()) {
            std::set<std::string> views = {"render"};
            if (folder != "base" && folder != "store" && folder != "config")
                views.insert("shell");
            out[folder] = views;
        }
        out["render"] = {};
        // The Ui draws on the printer canvas and shows the preview pages a format wrote.
        out["shell"].insert("formats");
        out["program"].insert({"catalogues", "inventory", "ledgers", "sales", "reports"});
        out["program"].insert({"currencies", "prices", "maintenance", "cfdi"});
        out["program"].insert("purchases");
        out["program"].insert({"sql", "browser"});
        // The format editor and preview viewer: views of the controllers of src/formats.
        out["editor"] = {"base", "store", "config", "shell", "formats", "render"};
        out["program"].insert("editor");
        return out;
    }();
    return table;
}

struct Include
{
    std::string file;
    int line;
    std::string target; // the folder named by the include ("store" of "store/table.h")
};

std::vector<Include> includesBelow(const std::string& root, const std::string& folder)
{
    static const std::regex quoted(R"(^\s*#\s*include\s*"([A-Za-z_]+)/[^"]*")");
    std::vector<Include> out;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root + "/" + folder)) {
        if (!entry.is_regular_file())
            continue;
        std::ifstream in(entry.path());
        std::string line;
        int number = 0;
        std::smatch m;
        while (std::getline(in, line)) {
            ++number;
            if (std::regex_search(line, m, quoted))
                out.push_back({entry.path().string(), number, m[1]});
        }
    }
    return out;
}

} // namespace

TEST(Layering, CoreIncludesNoQtHeader)
{
    const std::regex qtInclude(R"(^\s*#\s*include\s*[<"](Q[A-Za-z]+|Qt[A-Za-z]*/)[^>"]*[>"])");
    int files = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(sourceDir() + "/src")) {
        if (!entry.is_regular_file())
            continue;
        ++files;
        std::ifstream in(entry.path());
        std::string line;
        int number = 0;
        while (std::getline(in, line)) {
            ++number;
            EXPECT_FALSE(std::regex_search(line, qtInclude)) << entry.path() << ":" << number << ": " << line;
        }
    }
    EXPECT_GT(files, 10);
}

TEST(Layering, EveryCoreFolderIncludesOnlyTheLayersBelowIt)
{
    for (const auto& entry : std::filesystem::directory_iterator(sourceDir() + "/src")) {
        if (!entry.is_directory())
            continue;
        std::string folder = entry.path().filename().string();
        auto allowed = coreLayers().find(folder);
        ASSERT_NE(allowed, coreLayers().end()) << "src/" << folder << " has no place in the layer table";
        for (const auto& inc : includesBelow(sourceDir() + "/src", folder))
            EXPECT_TRUE(inc.target == folder || allowed->second.count(inc.target))
                << inc.file << ":" << inc.line << " includes " << inc.target << "/, a layer src/" << folder
                << " may not use";
    }
}

TEST(Layering, EveryViewFolderIncludesItsOwnLayerAndTheViewsBelow)
{
    const std::set<std::string> viewFolders = [] {
        std::set<std::string> out;
        for (const auto& entry : std::filesystem::directory_iterator(sourceDir() + "/gui"))
            if (entry.is_directory())
                out.insert(entry.path().filename().string());
        return out;
    }();
    for (const std::string& folder : viewFolders) {
        auto views = guiLayers().find(folder);
        ASSERT_NE(views, guiLayers().end()) << "gui/" << folder << " has no place in the layer table";
        std::set<std::string> core;
        if (auto c = coreLayers().find(folder); c != coreLayers().end()) {
            core = c->second;
            core.insert(folder);
        }
        if (folder == "render")
            core = {"base", "store", "config", "shell", "formats"};
        for (const auto& inc : includesBelow(sourceDir() + "/gui", folder)) {
            // gui/<x>/... and src/<x>/... share include names; the file decides which is meant.
            bool isView = std::filesystem::exists(sourceDir() + "/gui/" + inc.target) &&
                          !std::filesystem::exists(sourceDir() + "/src/" + inc.target);
            bool ok = core.count(inc.target) || views->second.count(inc.target) || inc.target == folder;
            EXPECT_TRUE(ok) << inc.file << ":" << inc.line << " includes " << inc.target << "/"
                            << (isView ? " (a view folder)" : "") << ", a layer gui/" << folder << " may not use";
        }
    }
}
