#pragma once
// The catalogue browser window as the main window's Catálogos commands see it: a table, the
// columns to show and the field handed to the report preview.
#include "shell/registry.h"
#include "shell/windownames.h"

namespace program {

class TFormaCatalogo : public shell::PlaceholderWindow
{
public:
    static constexpr const char* kClassName = shell::win::kCatalogo;
    explicit TFormaCatalogo(shell::Session& session);
    std::string table;
    std::string columns;
    std::string previewField;
    bool pictures = false;
};

} // namespace program
