/*
 * Builds a box of fixed size from labels at absolute positions, captions in one column and values
 * in the next. The constructor creates the controls and calls Set_Lang for the captions, which can
 * run again at a language switch; FormShow fills in the program's identity and loads the picture.
 * Clicks on the picture and on the link label arrive through eventFilter, which passes them to
 * Label4Click.
 */
#include "gui/options/UAbout.h"

#include "gui/common/GuiWidgets.h"
#include "foundation/ProductIdentity.h"
#include "gui/common/GuiIcons.h"
#include "core/options/VendorLinks.h"
#include "core/lang/MessageTable.h"

#include <QDesktopServices>
#include <QDir>
#include <QMouseEvent>

namespace marvex {

namespace {
// Wide enough for a workspace path of some 40 characters in the values' column.
constexpr int kClientWidth = 520;
// Under the identity a line names the workspace in use.
constexpr int kClientHeight = 168;
// Continues the rows at 54, 72 and 90 with the same step of 18.
constexpr int kWorkspaceTop = 108;
// 108 + 20 = 128; the button starts 4 lower at 132, is 28 high and so ends at 160, 8 above the
// lower edge of the client area.
constexpr int kButtonRow = kWorkspaceTop + 20;
} // namespace

// The message table is kept by reference and must outlive the dialog; the path is stored as the
// dialog's own text, with the platform's separators.
TFAbout::TFAbout(const MessageTable& messages, const QString& workspace, QWidget* parent)
    : MarvexDialog("TFAbout", parent)
    , messages_(messages)
    , workspace_(QDir::toNativeSeparators(workspace))
{
    setFixedClientSize(kClientWidth, kClientHeight);

    Image2 = named<QLabel>(this, "Image2");
    place(Image2, 10, 10, 81, 81);
    Image2->setScaledContents(true);
    Image2->setCursor(Qt::PointingHandCursor);
    // A QLabel has no clicked signal, so the mouse release is caught in eventFilter. Label4 is
    // wired in the same way.
    Image2->installEventFilter(this);

    // Captions are 255 - 105 = 150 wide and so end exactly where the values begin.
    constexpr int textLeft = 105;
    constexpr int valueLeft = 255; // room for the longest translation of the captions
    Label1 = named<QLabel>(this, "Label1", QStringLiteral("Software Marvex "));
    QFont bold = Label1->font();
    bold.setBold(true);
    Label1->setFont(bold);
    place(Label1, textLeft, 10, kClientWidth - textLeft - 10, 16);
    Label2 = named<QLabel>(this, "Label2");
    place(Label2, textLeft, 30, kClientWidth - textLeft - 10, 16);
    Label6 = named<QLabel>(this, "Label6");
    place(Label6, textLeft, 54, valueLeft - textLeft, 16);
    Label9 = named<QLabel>(this, "Label9");
    place(Label9, valueLeft, 54, 120, 16);
    Label3 = named<QLabel>(this, "Label3");
    place(Label3, textLeft, 72, valueLeft - textLeft, 16);
    Label10 = named<QLabel>(this, "Label10");
    place(Label10, valueLeft, 72, 120, 16);
    Label8 = named<QLabel>(this, "Label8");
    place(Label8, textLeft, 90, valueLeft - textLeft, 16);
    Label12 = named<QLabel>(this, "Label12");
    place(Label12, valueLeft, 90, 120, 16);

    L_Workspace_Caption = named<QLabel>(this, "L_Workspace_Caption");
    place(L_Workspace_Caption, textLeft, kWorkspaceTop, valueLeft - textLeft, 16);
    L_Workspace = named<QLabel>(this, "L_Workspace");
    // The width, 520 - 255 - 10 = 255, is also the limit to which Set_Lang shortens the path, so
    // the label must be placed before Set_Lang runs.
    place(L_Workspace, valueLeft, kWorkspaceTop, kClientWidth - valueLeft - 10, 16);
    L_Workspace->setToolTip(workspace_);
    L_Workspace->setTextInteractionFlags(Qt::TextSelectableByMouse);

    LbButton1 = named<QPushButton>(this, "LbButton1");
    place(LbButton1, 10, kButtonRow + 4, 81, 28);
    connect(LbButton1, &QPushButton::clicked, this, &QDialog::accept);

    Label4 = named<QLabel>(this, "Label4", QString::fromUtf8(ProductIdentity::kVendorDomain));
    QFont link = Label4->font();
    link.setUnderline(true);
    Label4->setFont(link);
    Label4->setStyleSheet(QStringLiteral("color: blue;"));
    Label4->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Label4->setCursor(Qt::PointingHandCursor);
    place(Label4, 200, kButtonRow + 10, kClientWidth - 200 - 10, 16);
    Label4->installEventFilter(this);
    // Comes last because Set_Lang uses the labels and the button without testing for null.
    Set_Lang();
}

void TFAbout::Set_Lang()
{
    setWindowTitle(messages_.msg(Msg::AboutCaption));
    Label6->setText(messages_.msg(Msg::AboutSoftwareCode));
    Label3->setText(messages_.msg(Msg::AboutVersion));
    Label8->setText(messages_.msg(Msg::AboutDocumentCode));
    LbButton1->setText(messages_.msg(Msg::AboutOk));
    // A long path keeps its start and its end; the tooltip holds all of it.
    // The caption is the entry's text without the folder, so that the folder lines up with the
    // other values in every language.
    L_Workspace_Caption->setText(workspace_.isEmpty() ? QString()
                                                      : messages_.msg(Msg::WorkspaceInUse).arg(QString()).trimmed());
    // Shortens from the full path in workspace_, never from the text already shown, so repeated
    // calls lose nothing more.
    L_Workspace->setText(L_Workspace->fontMetrics().elidedText(workspace_, Qt::ElideMiddle, L_Workspace->width()));
}

void TFAbout::FormShow()
{
    // The picture is loaded at the first showing, not at start-up.
    if (Image2->pixmap().isNull())
        Image2->setPixmap(marvexPicture(QStringLiteral("about")));
    // These values are constants of the program, so they are set here and not in Set_Lang.
    Label2->setText(QString::fromUtf8(ProductIdentity::kDescription));
    Label9->setText(QString::fromUtf8(ProductIdentity::kSoftwareCode));
    Label10->setText(QString::fromUtf8(ProductIdentity::kVersion));
    Label12->setText(QString::fromUtf8(ProductIdentity::kDocumentCode));
    setFixedSize(kClientWidth, kClientHeight);
}

bool TFAbout::eventFilter(QObject* watched, QEvent* event)
{
    // The event type is tested before the cast, which is valid only for mouse events.
    if ((watched == Label4 || watched == Image2) && event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        Label4Click();
        // True ends the handling here; the label itself does not get the release.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TFAbout::Label4Click()
{
    QDesktopServices::openUrl(homePageUrl());
}

} // namespace marvex
