/*
 * Gives the catalogue window its registered name and the caption "Catálogo".
 */
#include "program/browser.h"
#include "shell/windownames.h"

namespace program {

TFormaCatalogo::TFormaCatalogo(shell::Session& session)
    : shell::PlaceholderWindow(session, shell::win::kCatalogo, "Catálogo")
{}

} // namespace program
