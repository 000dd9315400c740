// The About box: the program's icon, its first line and credit, and OK.
#include <QFrame>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>
#include <string>
#include <vector>

#include "platform/dialogs.h"
#include "platform/names.h"
#include "platform/old_box.h"

namespace {

using platform::detail::boxIcon;
using platform::detail::buttonGlyph;
using platform::detail::Glyph;
using platform::detail::GLYPH_SIZE;
using platform::detail::ICON_SIZE;
using platform::detail::iconLabel;
using platform::detail::OldBox;
using platform::detail::plainLabel;
using platform::detail::qs;
namespace names = platform::names;

}  // namespace

void ShellAbout(HWND owner, std::string_view appText, std::string_view otherText, HICON icon) {
  // Only the first '#' divides the text: "About X#X for you" gives the title "About X" and the
  // first line "X for you". Without a '#' the whole text serves as both.
  const std::size_t hash = appText.find('#');
  const std::string_view titleBar =
      hash == std::string_view::npos ? appText : appText.substr(0, hash);
  const std::string_view firstLine =
      hash == std::string_view::npos ? appText : appText.substr(hash + 1);

  OldBox box(platform::detail::ownerWidget(owner), IDOK);
  box.setObjectName(names::ABOUT_BOX);
  box.setWindowTitle(qs(titleBar));

  QPixmap picture;
  if (icon != nullptr && !icon->icon.isNull()) picture = icon->icon.pixmap(ICON_SIZE, ICON_SIZE);
  // Covers a null handle, an empty icon and an icon that yields no pixmap, so the box falls back
  // to the information picture.
  if (picture.isNull()) picture = boxIcon(MB_ICONINFORMATION);

  auto* first = plainLabel(qs(firstLine), "firstLine");
  QFont bold = first->font();
  bold.setBold(true);
  first->setFont(bold);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(8);
  texts->addWidget(first);
  texts->addWidget(plainLabel(qs(otherText), "otherText"));
  auto* top = new QHBoxLayout;
  top->setSpacing(16);
  top->addWidget(iconLabel(picture), 0, Qt::AlignTop);
  top->addLayout(texts, 1);

  auto* rule = new QFrame;
  rule->setFrameShape(QFrame::HLine);
  rule->setFrameShadow(QFrame::Sunken);

  auto* ok = new QPushButton(buttonGlyph(Glyph::Check), "OK");
  ok->setObjectName("IDOK");
  ok->setIconSize(QSize(GLYPH_SIZE, GLYPH_SIZE));
  ok->setMinimumSize(88, 30);
  ok->setDefault(true);
  // Capturing the box by reference works because exec below does not return until the box closes,
  // and the box outlives its button.
  QObject::connect(ok, &QPushButton::clicked, &box, [&box] { box.done(IDOK); });
  auto* row = new QHBoxLayout;
  row->addStretch();
  row->addWidget(ok);

  // Setting the layout on the box makes the box the parent of the widgets added through the nested
  // layouts, so they are destroyed with it when the function returns.
  auto* layout = new QVBoxLayout(&box);
  layout->setContentsMargins(18, 16, 18, 12);
  layout->setSpacing(12);
  layout->addLayout(top);
  layout->addWidget(rule);
  layout->addLayout(row);
  // The box is held at the size its contents ask for, so the user cannot resize it.
  layout->setSizeConstraint(QLayout::SetFixedSize);
  ok->setFocus();

  std::vector<std::string> fields{std::string(titleBar), std::string(firstLine),
                                  std::string(otherText), owner != nullptr ? "main" : "none"};
  // The fields are copied here rather than moved, because the same ones are traced again after the
  // box closes. "shown" has to be traced before exec, which blocks until then.
  std::vector<std::string> shownFields{"about"};
  shownFields.insert(shownFields.end(), fields.begin(), fields.end());
  platform::trace("shown", std::move(shownFields));
  box.exec();
  platform::trace("about", std::move(fields));
  platform::detail::checkAbort();
}
