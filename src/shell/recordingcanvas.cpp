/*
 * Records each canvas call as one line of text in calls, and also keeps every text run whole in
 * textRuns. Tests can compare either the drawing order or the runs themselves; only and texts
 * filter what was kept.
 */
#include "shell/recordingcanvas.h"

#include <stdexcept>

namespace shell {

namespace {

const char* styleName(FontStyle s)
{
    switch (s) {
    case FontStyle::Regular:
        return "regular";
    case FontStyle::Italic:
        return "italic";
    case FontStyle::Underline:
        return "underline";
    case FontStyle::Bold:
        return "bold";
    }
    // A value outside the four styles prints as "?".
    return "?";
}

std::string point(int x, int y)
{
    return std::to_string(x) + "," + std::to_string(y);
}

} // namespace

std::string describe(const TextRun& run)
{
    std::string s = "text " + point(run.x, run.y) + " \"" + run.text + "\" " + run.font.name + " " +
                    std::to_string(run.font.size) + " " + run.font.colourName + " #" + std::to_string(run.font.colour) +
                    " " + styleName(run.font.style) + " p" + std::to_string(run.page);
    // The bracketed part appears only when the run carries an extra text, such as a number
    // picture.
    if (!run.extra.empty())
        s += " [" + run.extra + "]";
    return s;
}

void RecordingCanvas::setPenWidth(int width)
{
    calls.push_back("pen " + std::to_string(width));
}

void RecordingCanvas::text(const TextRun& run)
{
    calls.push_back(describe(run));
    textRuns.push_back(run);
}

void RecordingCanvas::rectangle(int x1, int y1, int x2, int y2)
{
    calls.push_back("rect " + point(x1, y1) + " " + point(x2, y2));
}

void RecordingCanvas::roundRectangle(int x1, int y1, int x2, int y2, int cornerWidth, int cornerHeight)
{
    calls.push_back("round " + point(x1, y1) + " " + point(x2, y2) + " " + point(cornerWidth, cornerHeight));
}

void RecordingCanvas::bitmap(const BitmapRun& run)
{
    // Throws before anything is recorded, so a rejected bitmap leaves no line in calls.
    if (rejectBitmaps)
        throw ImageError("imagen ilegible: " + run.name);
    calls.push_back("bitmap " + point(run.x1, run.y1) + " " + point(run.x2, run.y2) + " \"" + run.name + "\" " +
                    std::to_string(run.data.size()) + " bytes p" + std::to_string(run.page));
}

std::vector<std::string> RecordingCanvas::only(const std::string& kind) const
{
    std::vector<std::string> out;
    for (const std::string& c : calls)
        if (c.rfind(kind, 0) == 0)
            out.push_back(c);
    return out;
}

std::vector<std::string> RecordingCanvas::texts() const
{
    std::vector<std::string> out;
    // Read from the kept runs rather than from the lines, so quotes inside a text cannot confuse
    // it.
    for (const TextRun& r : textRuns)
        out.push_back(r.text);
    return out;
}

} // namespace shell
