#pragma once
// What the document commands (documento, compra) share: the private scratch folder of a run, the
// document window opened as a person would open it, and the reading of the JSON they take. The
// rules of each kind of document stay in its window; these only drive it.
#include "base/date.h"
#include "base/money.h"
#include "base/path.h"
#include "cli/company.h"
#include "program/principal.h"
#include "program/windows.h"
#include "shell/registry.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <unistd.h>

namespace cli::documentinput {

using nlohmann::json;

[[noreturn]] inline void fail(const std::string& text)
{
    throw std::runtime_error(text);
}

// A private folder for the window's line scratch table and snapshot files in the work folder
// "tempo" of the program folder, so that several runs at once never share them; removed with the
// run.
struct ScratchFolder
{
    ScratchFolder(const std::string& programFolder, const std::string& prefix)
    {
        path = base::joinPath(base::joinPath(programFolder, "tempo"), prefix + "-" + std::to_string(::getpid()));
        std::filesystem::create_directories(path);
    }
    ~ScratchFolder()
    {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    std::string path;
};

inline std::int64_t numberOf(const std::string& text)
{
    try {
        std::size_t used = 0;
        long long n = std::stoll(text, &used);
        if (used == text.size() && n > 0)
            return n;
    } catch (const std::exception&) {
    }
    fail("Número de documento no válido: " + text);
}

// The document window of the company, opened on `kind` with the logged-in user, ready to be
// driven.
template <typename Window> Window& openWindow(Company& company, int kind, const std::string& scratch)
{
    shell::Session& session = *company.session;
    auto& w = session.registry().as<Window>();
    w.usuario = program::mainWindow(session).usuario;
    w.scratchFolder = scratch;
    w.visible = true;
    w.FormActivate();
    if (!w.tablesOpen())
        fail("Ha Ocurrido un Error al Abrir una de las Bases de Datos.");
    w.BaseChange(kind);
    return w;
}

template <typename Window> void showStored(Window& w, std::int64_t number)
{
    if (!w.showNumber(number))
        fail(std::string("No existe ") + w.currentKind().name + " " + std::to_string(number));
}

inline std::string amount(base::Money m)
{
    return m.toString(2);
}

// A JSON number or numeric text as the decimal text the window takes.
inline std::string numberText(const json& value, const char* what)
{
    if (value.is_number_integer())
        return std::to_string(value.get<long long>());
    if (value.is_number())
        return base::Decimal::fromDouble(value.get<double>()).toString();
    if (value.is_string() && base::Decimal::parse(value.get<std::string>()))
        return value.get<std::string>();
    fail(std::string("Valor no válido en \"") + what + "\": " + value.dump());
}

inline std::string textOf(const json& object, const char* name, bool required)
{
    if (!object.contains(name)) {
        if (required)
            fail(std::string("Falta \"") + name + "\" en el documento");
        return {};
    }
    if (!object[name].is_string())
        fail(std::string("\"") + name + "\" debe ser un texto");
    return object[name].get<std::string>();
}

// "AAAA-MM-DD" as the "dd/MM/yyyy" a person types.
inline std::string isoToDate(const std::string& iso)
{
    auto d = base::parseDateText(iso.size() == 10 && iso[4] == '-' && iso[7] == '-'
                                     ? iso.substr(0, 4) + iso.substr(5, 2) + iso.substr(8, 2)
                                     : std::string("x"));
    if (!d || !base::isValidDate(*d))
        fail("Fecha no válida: " + iso + " (AAAA-MM-DD)");
    return base::dateText(*d);
}

// Another process holding the company is waited for: the window's "¿Reintentar?" is answered yes
// a number of times before the run gives up.
inline void retryWhileBusy(Company& company)
{
    company.ui.confirmAnswers.assign(40, true);
}

// The messages the window showed since `from`: what went wrong, for the exit message.
inline bool saidSince(Company& company, std::size_t from)
{
    return company.ui.messages.size() > from;
}

} // namespace cli::documentinput
