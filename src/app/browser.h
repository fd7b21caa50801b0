#pragma once
// The catalogue browser window as the main window's Catálogos commands see it: a table, the
// columns to show and the field handed to the report preview.
#include "app/registry.h"

namespace app {

class TFormaCatalogo : public PlaceholderWindow
{
public:
    explicit TFormaCatalogo(Session& session);
    std::string table;
    std::string columns;
    std::string previewField;
    bool pictures = false;
};

} // namespace app
