// The printer as the program knows it: the "device" profile value naming the
// default printer, a device context on it, its page size, the document and
// page escapes and a font for it. Behind it a PDF file or a CUPS queue.
#pragma once

#include <string>
#include <string_view>

#include "platform/types.h"

// GetDeviceCaps indices.
constexpr int HORZRES = 8;
constexpr int VERTRES = 10;

// Escapes; a result above 0 is success, SP_ERROR a failure.
constexpr int NEWFRAME = 1;
constexpr int STARTDOC = 10;
constexpr int ENDDOC = 11;
constexpr int SP_ERROR = -1;

// Font constants of the long CreateFont.
constexpr int OEM_CHARSET = 255;
constexpr int OUT_DEFAULT_PRECIS = 0;
constexpr int CLIP_DEFAULT_PRECIS = 0;
constexpr int DRAFT_QUALITY = 1;
constexpr int FF_MODERN = 0x30;

// The profile value of key in section, at most size - 1 characters;
// fallback when there is none. Section "windows", key "device" is the
// default printer as "name,driver,port": "PDF,PDF,FILE:" for the PDF file,
// "queue,CUPS,CUPS:" for a CUPS queue; no other value is known.
std::string GetProfileString(std::string_view section, std::string_view key,
                             std::string_view fallback, int size);

// A device context on the printer that driver, device and port name;
// nullptr when there is no such printer. initData must be nullptr.
HDC CreateDC(std::string_view driver, std::string_view device, std::string_view port,
             const void* initData);
// Ends a document still open without sending it, and frees the context.
void DeleteDC(HDC dc);
// HORZRES and VERTRES: the printable area in device pixels; 0 otherwise.
int GetDeviceCaps(HDC dc, int index);
// STARTDOC (data: the document name), NEWFRAME (ejects the page; the
// context's font goes back to the printer's own), ENDDOC (sends the
// document: writes the PDF file, or hands the job to CUPS).
int Escape(HDC dc, int escape, std::string_view data = {});

// The font of the old API with every field; the layer honours height,
// width, weight and the face or, for a face this desktop lacks, the family.
HFONT CreateFont(int height, int width, int escapement, int orientation, int weight, bool italic,
                 bool underline, bool strikeOut, int charSet, int outPrecision, int clipPrecision,
                 int quality, int pitchAndFamily, std::string_view face);

namespace platform {

// The environment variable and the setting (key of the program's settings
// file) that make a PDF file the default printer.
inline constexpr const char* PRINTER_PDF_VARIABLE = "LINKDEX_PRINTER_PDF";
inline constexpr const char* PRINTER_PDF_SETTING = "printer/pdf";
// The program's settings file: an INI file in the user's config folder.
std::string settingsFilePath();
// The PDF file that stands for the printer; empty when none is set.
std::string printerPdfPath();
// Status byte of the default printer, as the first printer port gives it:
// 0x90 (selected, not busy) when it takes jobs, 0x18 when its queue is
// stopped or refuses jobs, 0 when there is no default printer.
int defaultPrinterStatus();

}  // namespace platform
