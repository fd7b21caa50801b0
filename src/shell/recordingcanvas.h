#pragma once
// A canvas that keeps every call as a line of text, for tests of formats and of the screens that
// print through them:
//   text 10,5 "Hola" Arial 9 negro #0 regular p1 [###,##0.00]
//   rect 62,36 620,180        round 0,0 10,10 2,2        pen 3
//   bitmap 2,1 12,5 "\consulta\logo.bmp" 1234 bytes p1
//   job  sheet  end
#include "shell/canvas.h"

#include <string>
#include <vector>

namespace shell {

class RecordingCanvas : public Canvas
{
public:
    // A printer page of the given size (device units); the default gives 80 × 55 units of 10.
    explicit RecordingCanvas(int width = 800, int height = 550) : m_width(width), m_height(height) {}

    void beginJob() override { calls.push_back("job"); }
    void endJob() override { calls.push_back("end"); }
    void newSheet() override { calls.push_back("sheet"); }
    int pageWidth() const override { return m_width; }
    int pageHeight() const override { return m_height; }
    void setPenWidth(int width) override;
    void text(const TextRun& run) override;
    void rectangle(int x1, int y1, int x2, int y2) override;
    void roundRectangle(int x1, int y1, int x2, int y2, int cornerWidth, int cornerHeight) override;
    void bitmap(const BitmapRun& run) override;

    // The calls that begin with `kind` ("text", "rect"...).
    std::vector<std::string> only(const std::string& kind) const;
    // The texts alone, in order.
    std::vector<std::string> texts() const;

    std::vector<std::string> calls;
    std::vector<TextRun> textRuns;
    // Makes bitmap() fail as a canvas does with data that is no image.
    bool rejectBitmaps = false;

private:
    int m_width;
    int m_height;
};

std::string describe(const TextRun& run);

} // namespace shell
