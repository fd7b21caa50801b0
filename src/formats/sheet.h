#pragma once
// The sheet every format is laid out on: letter paper, the size Mexican offices print invoices
// on, with a quarter of an inch of margin all round (about what office printers cannot reach
// anyway), its printable area cut into 80 columns and 55 rows.
//
// A printer run takes its column and row units from the printable area of the device it prints
// on. A preview run also places everything on this sheet at kDotsPerInch, where the PDF output
// draws it, so that the preview viewer shows each page as the printer prints it. PDF files and
// the viewer's pages have this sheet too.
namespace formats::sheet {

constexpr int kColumns = 80;
constexpr int kRows = 55;

// Sizes in hundredths of an inch.
constexpr int kWidth = 850;
constexpr int kHeight = 1100;
constexpr int kMargin = 25;

// The resolution of the places a preview run records, the one of the PDF output.
constexpr int kDotsPerInch = 300;

constexpr int printableWidth(int dotsPerInch)
{
    return (kWidth - 2 * kMargin) * dotsPerInch / 100;
}
constexpr int printableHeight(int dotsPerInch)
{
    return (kHeight - 2 * kMargin) * dotsPerInch / 100;
}

// Device units per column and per row on a printable area of that size, as the printer run
// takes them: whole units, truncated.
constexpr int columnUnit(int pageWidth)
{
    return pageWidth / kColumns;
}
constexpr int rowUnit(int pageHeight)
{
    return pageHeight / kRows;
}

} // namespace formats::sheet
