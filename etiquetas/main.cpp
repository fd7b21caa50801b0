// kaldex-etiquetas: prints the bar-code label of a product that Imprime Código left in
// "\tempo\leecodigo.tmp", on a printer chosen in the print dialog or into a PDF file.
//
//     kaldex-etiquetas ARCHIVO [--pdf SALIDA.pdf]
//
// Messages are Spanish; on a failure the program says why (on stderr, and in a box when it
// prints on paper) and ends with code 1; 2 is a mistake in the command line.
#include "label.h"

#include "base/fs.h"
#include "catalogues/etiqueta.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>

#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

int usage()
{
    std::fputs("Uso: kaldex-etiquetas ARCHIVO_ETIQUETA [--pdf SALIDA.pdf]\n", stderr);
    return 2;
}

void prepare(QPrinter& printer)
{
    printer.setPageSize(QPageSize(QSizeF(etiquetas::kLabelWidthMm, etiquetas::kLabelHeightMm), QPageSize::Millimeter,
                                  QStringLiteral("Etiqueta")));
    printer.setPageOrientation(QPageLayout::Portrait);
    printer.setFullPage(true);
    printer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
    printer.setDocName(QStringLiteral("Etiqueta"));
}

void print(QPrinter& printer, const catalogues::Label& label)
{
    QPainter painter;
    if (!painter.begin(&printer))
        throw std::runtime_error("No se puede abrir la impresora");
    QRectF page = printer.pageLayout().fullRectPixels(printer.resolution());
    etiquetas::drawLabel(painter, QRectF(0, 0, page.width(), page.height()), label);
    if (!painter.end())
        throw std::runtime_error("No se pudo terminar la impresión de la etiqueta");
}

// Writes the PDF beside its place and moves it there once complete, so a failure leaves no
// half-written file.
void printPdf(const std::string& out, const catalogues::Label& label)
{
    QString target = QString::fromStdString(out);
    QFileInfo info(target);
    if (!info.absoluteDir().exists())
        throw std::runtime_error("No existe la carpeta de " + out);
    QString partial = target + QStringLiteral(".parcial");
    {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(partial);
        prepare(printer);
        try {
            print(printer, label);
        } catch (...) {
            QFile::remove(partial);
            throw;
        }
    }
    QFile::remove(target);
    if (!QFile::rename(partial, target)) {
        QFile::remove(partial);
        throw std::runtime_error("No se puede escribir " + out);
    }
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string file, pdf;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--pdf") {
            if (i + 1 >= args.size())
                return usage();
            pdf = args[++i];
        } else if (args[i].rfind("--", 0) == 0 || !file.empty()) {
            return usage();
        } else {
            file = args[i];
        }
    }
    if (file.empty())
        return usage();
    // A PDF needs no screen.
    if (!pdf.empty() && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("kaldex-etiquetas"));
    try {
        catalogues::Label label;
        try {
            label = catalogues::Label::decode(base::FileSystem::real().readAll(file));
        } catch (const std::exception& e) {
            throw std::runtime_error("No se puede leer la etiqueta " + file + ": " + e.what());
        }
        if (label.key.empty())
            throw std::runtime_error("La etiqueta no tiene clave de producto");
        if (!pdf.empty()) {
            printPdf(pdf, label);
            return 0;
        }
        QPrinter printer(QPrinter::HighResolution);
        prepare(printer);
        QPrintDialog dialog(&printer);
        dialog.setWindowTitle(QStringLiteral("Imprime Código"));
        if (dialog.exec() != QDialog::Accepted)
            return 0;
        print(printer, label);
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        if (pdf.empty())
            QMessageBox::warning(nullptr, QStringLiteral("Mensaje"), QString::fromUtf8(e.what()));
        return 1;
    }
}
