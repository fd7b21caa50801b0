#pragma once
// What the format interpreter draws on. The printer run drives a real device through it (the
// Qt canvas of kaldex_render prints or writes a PDF); the preview run writes the preview file
// (previewfile.h); tests record the calls (recordingcanvas.h). Positions are device units.
#include <cstdint>
#include <stdexcept>
#include <string>

namespace shell {

enum class FontStyle
{
    Regular,
    Italic,    // "cursiva"
    Underline, // "subrayada"
    Bold,      // "negrita"
};

struct Font
{
    std::string name = "Arial";
    int size = 9; // points
    // The colour as the format names it ("rojo", "negro", or any text: the preview records it).
    std::string colourName = "negro";
    // The colour the printer uses, blue-green-red: 255 is red.
    std::uint32_t colour = 0;
    FontStyle style = FontStyle::Regular;
};

struct TextRun
{
    int x = 0;
    int y = 0;        // top of the text
    std::string text; // UTF-8
    Font font;
    std::string extra; // the number pattern of an amount, empty otherwise
    int page = 1;
};

struct BitmapRun
{
    int x1 = 0;
    int y1 = 0;
    int x2 = 0;
    int y2 = 0;
    std::string name; // the file as the format names it
    std::string data; // the file's bytes (printer runs only; empty in preview)
    std::string colourName;
    int page = 1;
};

// A bitmap the canvas cannot read; the format line that drew it fails.
class ImageError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

class Canvas
{
public:
    virtual ~Canvas() = default;
    virtual void beginJob() = 0;
    virtual void endJob() = 0;
    virtual void newSheet() = 0;
    // The printable area in device units.
    virtual int pageWidth() const = 0;
    virtual int pageHeight() const = 0;
    virtual void setPenWidth(int width) = 0;
    virtual void text(const TextRun& run) = 0;
    virtual void rectangle(int x1, int y1, int x2, int y2) = 0;
    // Corners are quarter ellipses `cornerWidth` wide and `cornerHeight` high.
    virtual void roundRectangle(int x1, int y1, int x2, int y2, int cornerWidth, int cornerHeight) = 0;
    // Draws the image stretched into the rectangle. Throws ImageError when the data is no image
    // the canvas can read.
    virtual void bitmap(const BitmapRun& run) = 0;
};

} // namespace shell
