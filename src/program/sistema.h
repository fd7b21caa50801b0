#pragma once
// "Sistema": physical memory, memory load and free disk space of the current drive.
#include "shell/window.h"

#include "shell/windownames.h"
#include <cstdint>

namespace program {

struct SystemFigures
{
    std::uint64_t totalMemoryKb = 0;
    int memoryLoadPercent = 0;
    std::uint64_t freeDiskKb = 0;
};
SystemFigures readSystemFigures(const std::string& folder);

class TFormaSistema : public shell::Window
{
public:
    static constexpr const char* kClassName = shell::win::kSistema;
    explicit TFormaSistema(shell::Session& session);
    void FormActivate() override;
    // Escape (27) closes it.
    void FormKeyDown(int key);

    static constexpr const char* kMemoryCaption = "Memoría Física Disponible:";
    std::string memoria; // "16,384,000 KB"
    std::string carga;   // "37 %"
    std::string disco;   // "123,456,789 Kbytes."
};

// The three texts of the screen for given figures.
void formatSystemFigures(const SystemFigures& f, std::string& memoria, std::string& carga, std::string& disco);

} // namespace program
