/*
 * Builds the catalogue window as a placeholder that carries its registered caption.
 */
#include "app/browser.h"

namespace app {

TFormaCatalogo::TFormaCatalogo(Session& session)
    : PlaceholderWindow(session, "TFormaCatalogo", captionOf("TFormaCatalogo"))
{}

} // namespace app
