#include "catalogues/imagen.h"

#include "base/coding.h"
#include "base/error.h"
#include "base/fs.h"
#include "base/path.h"
#include "catalogues/catalogue.h"
#include "shell/canvas.h"
#include "shell/keycodes.h"
#include "shell/session.h"
#include "shell/ui.h"

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

namespace catalogues {

namespace {

struct Size
{
    long width = 0, height = 0;
};

// Width and height of a Windows bitmap from its info header (a negative height marks a top-down
// bitmap); nothing for another kind of file.
Size bitmapSize(const std::string& data)
{
    constexpr std::size_t kInfoHeader = 14, kMinimum = kInfoHeader + 12;
    if (data.size() < kMinimum || data.compare(0, 2, "BM") != 0)
        return {};
    std::uint32_t headerSize = base::getU32(data.data() + kInfoHeader);
    if (headerSize == 12) // the old core header: 16-bit sizes
        return {base::getU16(data.data() + kInfoHeader + 4), base::getU16(data.data() + kInfoHeader + 6)};
    return {std::labs(base::getI32(data.data() + kInfoHeader + 4)),
            std::labs(base::getI32(data.data() + kInfoHeader + 8))};
}

} // namespace

TFormaImagen::TFormaImagen(shell::Session& session) : Window(session, shell::win::kImagen, kPictureCaption)
{
    showFile("");
}

void TFormaImagen::showFile(const std::string& file)
{
    base::FileSystem& fs = session().fs;
    path = !file.empty() && fs.exists(file) && !fs.isDirectory(file) ? file : std::string();
    texto = path.empty() ? std::string(kMsgNoPicture) : path;
    printEnabled = !path.empty();
}

void TFormaImagen::Imprimir1Click()
{
    if (path.empty())
        return;
    shell::Ui& ui = session().ui;
    shell::PrintTarget target = ui.choosePrintTarget("imagen " + base::fileName(path));
    if (target.kind == shell::PrintTarget::Kind::Cancelled)
        return;
    try {
        shell::BitmapRun run;
        run.name = path;
        run.data = session().fs.readAll(path);
        std::unique_ptr<shell::Canvas> canvas = ui.printCanvas(target);
        int pageWidth = canvas->pageWidth(), pageHeight = canvas->pageHeight();
        // As large as the sheet allows, keeping the picture's proportions; a file whose size
        // cannot be read fills the sheet.
        Size size = bitmapSize(run.data);
        int width = pageWidth, height = pageHeight;
        if (size.width > 0 && size.height > 0) {
            double scale = std::min(double(pageWidth) / double(size.width), double(pageHeight) / double(size.height));
            width = std::max(1, int(double(size.width) * scale));
            height = std::max(1, int(double(size.height) * scale));
        }
        run.x1 = 0;
        run.y1 = 0;
        run.x2 = width;
        run.y2 = height;
        canvas->beginJob();
        canvas->bitmap(run);
        canvas->endJob();
    } catch (const std::exception& e) {
        // A picture the printer cannot read, a printer that is not there, a file gone meanwhile.
        session().message(e.what());
    }
}

void TFormaImagen::BotonSalirClick()
{
    close();
}

void TFormaImagen::FormKeyDown(int key)
{
    if (key == shell::key::kEscape)
        BotonSalirClick();
}

} // namespace catalogues
