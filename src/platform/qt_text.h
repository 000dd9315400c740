// Text between the program's UTF-8 strings and Qt's QString, for the two
// layers that see Qt: the platform and the dialog library.
#pragma once

#include <QString>
#include <string>
#include <string_view>

namespace platform {

inline QString qs(std::string_view utf8) {
  return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}
inline std::string u8(const QString& text) { return text.toUtf8().toStdString(); }

}  // namespace platform
