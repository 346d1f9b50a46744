/*
 * Lays out a frameless dialog from positions in twips, which toPixelsX and toPixelsY turn into
 * pixels, and paints its picture in code. The constructor sets the colours and places the window,
 * then adds the frame, the picture and the labels, with the last two as children of the frame. The
 * dialog is the event filter of both frame and picture, so a click or a drop reaches eventFilter,
 * which closes the window through picLogo_Click or fraMainFrame_DragDrop.
 */
#include "app/frmSplash.h"

#include "platform/Twips.h"

#include <QEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <iterator>

using platform::twips::place;
using platform::twips::toPixelsX;
using platform::twips::toPixelsY;

namespace {

// The named face, or the closest installed face of the same kind when it is missing.
QFont designFont(const QString& family, QFont::StyleHint kind, double points, bool bold) {
    QFont f(family);
    f.setStyleHint(kind);
    // The size is fractional because one label asks for 13.5 points.
    f.setPointSizeF(points);
    f.setBold(bold);
    return f;
}

// The product picture: a page of coloured markup under an angle-bracket badge. The left part
// lies outside the splash, so the drawing keeps to the right of it.
QPixmap productPicture(QSize size) {
    QPixmap pm(size);
    // A new pixmap has undefined content. Clearing it to transparent lets the frame's colour show
    // around the drawing.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // The shapes are placed by fractions of these two, so the drawing follows the size asked for.
    const double w = size.width(), h = size.height();

    // The page, tilted a little, with a folded corner.
    p.save();
    // Moves the origin first, so that the page turns about this point and its rectangle is given
    // relative to it. With w = 300 the page runs from -90 to 78 across.
    p.translate(w * 0.56, h * 0.48);
    p.rotate(-8);
    const QRectF page(-w * 0.30, -h * 0.40, w * 0.56, h * 0.76);
    const double fold = w * 0.11;
    QPainterPath sheet;
    // The outline skips the top right corner and cuts across it. The triangle drawn next lies
    // inside that cut and looks like the folded flap.
    sheet.moveTo(page.topLeft());
    sheet.lineTo(page.right() - fold, page.top());
    sheet.lineTo(page.right(), page.top() + fold);
    sheet.lineTo(page.bottomRight());
    sheet.lineTo(page.bottomLeft());
    sheet.closeSubpath();
    p.setPen(QPen(QColor(90, 100, 120), 2));
    p.setBrush(QColor(252, 252, 248));
    p.drawPath(sheet);
    QPainterPath corner;
    corner.moveTo(page.right() - fold, page.top());
    corner.lineTo(page.right() - fold, page.top() + fold);
    corner.lineTo(page.right(), page.top() + fold);
    corner.closeSubpath();
    p.setBrush(QColor(214, 220, 230));
    p.drawPath(corner);

    // Lines of markup in the colours the editor gives tags, values and comments.
    const QColor tag(0, 0, 192), value(176, 0, 0), comment(0, 128, 0), text(60, 60, 60);
    struct Bar {
        // Fractions of the page's width; length is multiplied by 1.4 when drawn. Nothing clips the
        // bars: the longest ends at 0.10 + 0.10 + 0.55 * 1.4 = 0.97 of the width, just inside the
        // page.
        double indent, length;
        QColor colour;
    };
    const Bar bars[] = {{0.00, 0.30, tag},   {0.05, 0.22, tag},  {0.10, 0.50, comment},
                        {0.10, 0.18, tag},   {0.10, 0.55, text}, {0.10, 0.25, value},
                        {0.05, 0.24, tag},   {0.05, 0.20, tag},  {0.10, 0.45, text},
                        {0.10, 0.35, value}, {0.05, 0.26, tag},  {0.00, 0.30, tag}};
    // The bars share 80% of the height whatever their number. With twelve, a step is about 6.7%,
    // so the last starts at about 85% and ends near 88%.
    const double lineStep = page.height() * 0.8 / std::size(bars);
    p.setPen(Qt::NoPen);
    double y = page.top() + page.height() * 0.12;
    for (const Bar& b : bars) {
        p.setBrush(b.colour);
        p.drawRoundedRect(QRectF(page.left() + page.width() * (0.10 + b.indent), y,
                                 page.width() * b.length * 1.4, lineStep * 0.45),
                          2, 2);
        y += lineStep;
    }
    // Undoes the shift and the tilt, so the badge stands upright and is placed from the picture's
    // top left corner.
    p.restore();

    // The badge.
    const QPointF centre(w * 0.40, h * 0.72);
    const double r = w * 0.17;
    QLinearGradient shade(centre.x(), centre.y() - r, centre.x(), centre.y() + r);
    shade.setColorAt(0, QColor(255, 150, 40));
    shade.setColorAt(1, QColor(210, 70, 20));
    p.setPen(QPen(Qt::white, 3));
    p.setBrush(shade);
    p.drawEllipse(centre, r, r);
    QFont badge(QStringLiteral("Sans"));
    badge.setStyleHint(QFont::SansSerif);
    badge.setBold(true);
    // Set in pixels so that the text grows with the badge and not with the screen's resolution: w
    // = 300 gives r = 51 and a size of 40.
    badge.setPixelSize(int(r * 0.8));
    p.setFont(badge);
    p.setPen(Qt::white);
    p.drawText(QRectF(centre.x() - r, centre.y() - r, 2 * r, 2 * r), Qt::AlignCenter,
               QStringLiteral("</>"));
    return pm;
}

} // namespace

frmSplash::frmSplash(QWidget* owner) : QDialog(owner, Qt::Dialog | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("frmSplash"));
    setWindowModality(Qt::ApplicationModal);

    // The frame takes the title-bar text colour; the texts take the title bar's own colour so
    // they stay readable in any colour scheme.
    QPalette pal = palette();
    const QColor back = pal.color(QPalette::Active, QPalette::HighlightedText);
    const QColor fore = pal.color(QPalette::Active, QPalette::Highlight);
    // The active colours go into all three groups, so the window looks the same when it loses the
    // focus.
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        pal.setColor(g, QPalette::Window, back);
        pal.setColor(g, QPalette::WindowText, fore);
    }
    setPalette(pal);
    setAutoFillBackground(true);

    const QSize size(toPixelsX(DesignWidth), toPixelsY(DesignHeight));
    resize(size);
    // Without an owner the primary screen is used; with no screen at all the window is not moved.
    const QScreen* screen = owner ? owner->screen() : QGuiApplication::primaryScreen();
    if (screen) {
        QRect r(QPoint(), size);
        // Centred on the whole screen, with no allowance for a taskbar.
        r.moveCenter(screen->geometry().center());
        move(r.topLeft());
    }

    m_fraMainFrame = new QFrame(this);
    m_fraMainFrame->setObjectName(QStringLiteral("fraMainFrame"));
    m_fraMainFrame->setFrameShape(QFrame::NoFrame);
    m_fraMainFrame->setAutoFillBackground(true);
    // Without this Qt sends the frame no drag events, and the drag cases in eventFilter would not
    // run.
    m_fraMainFrame->setAcceptDrops(true);
    m_fraMainFrame->installEventFilter(this);
    place(m_fraMainFrame, 0, 0, 7380, 4590);

    m_picLogo = new QLabel(m_fraMainFrame);
    m_picLogo->setObjectName(QStringLiteral("picLogo"));
    m_picLogo->setPixmap(productPicture(QSize(toPixelsX(4500), toPixelsY(4170))));
    // The negative left edge puts 360 of the picture's 4500 twips, 8%, outside the window. The
    // badge starts at 23% of the width, so it stays in view.
    m_picLogo->move(toPixelsX(-360), toPixelsY(240));
    // The label is exactly as large as the picture, which makes its rect() the area that takes a
    // click.
    m_picLogo->resize(m_picLogo->pixmap().size());
    m_picLogo->installEventFilter(this);

    // The labels are made after the picture, so they are stacked above it if a wide text moves
    // left over it.
    addLabel("lblProductName", QStringLiteral("Nordig HTML"), 4170, 1500,
             designFont(QStringLiteral("Times New Roman"), QFont::Serif, 24, true), Qt::AlignLeft);
    addLabel("lblPlatform", QStringLiteral("Win 95/98/2000"), 5280, 2160,
             designFont(QStringLiteral("MS Sans Serif"), QFont::SansSerif, 13.5, false),
             Qt::AlignRight);
    addLabel("lblVersion", QStringLiteral("Version : 1.00"), 5520, 2520,
             designFont(QStringLiteral("MS Sans Serif"), QFont::SansSerif, 12, true),
             Qt::AlignRight);
}

// Needs m_fraMainFrame, which becomes the label's parent and owner. left and top are in twips.
QLabel* frmSplash::addLabel(const char* name, const QString& text, int left, int top,
                            const QFont& font, Qt::Alignment alignment) {
    auto* l = new QLabel(text, m_fraMainFrame);
    l->setObjectName(QString::fromLatin1(name));
    l->setFont(font);
    l->setAlignment(alignment | Qt::AlignTop);
    // Sized to its text, keeping its left edge where it was placed, unless a substitute face
    // makes the text too wide: then it moves left to stay inside the window.
    l->adjustSize();
    // With 15 twips to a pixel the limit is 7125 / 15 = 475 and a left of 4170 is 278. A label 180
    // wide stays at 278, one 220 wide moves to 255. The font has to be set before adjustSize for
    // the width to be right. A text wider than the limit starts at 0.
    const int limit = toPixelsX(DesignWidth - TextMargin);
    l->move(qMax(0, qMin(toPixelsX(left), limit - l->width())), toPixelsY(top));
    return l;
}

void frmSplash::picLogo_Click() {
    close();
}

void frmSplash::fraMainFrame_DragDrop() {
    close();
}

// Runs for the frame while the constructor is still at work; m_picLogo is null then, so the first
// test fails and nothing is closed.
bool frmSplash::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_picLogo && event->type() == QEvent::MouseButtonRelease) {
        const auto* me = static_cast<QMouseEvent*>(event);
        // The release has to fall inside the picture, so a press that is dragged off it before
        // letting go does not close the window.
        if (me->button() == Qt::LeftButton && m_picLogo->rect().contains(me->position().toPoint()))
            picLogo_Click();
        return false;
    }
    if (watched == m_fraMainFrame) {
        switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove:
            // Drag-enter and drag-move events derive from QDropEvent, so one cast serves both.
            // They have to be accepted or no drop follows. The kind of data is not checked.
            static_cast<QDropEvent*>(event)->acceptProposedAction();
            return true;
        case QEvent::Drop:
            // Accepted before the window closes, so the source learns that the drop was taken; the
            // data itself is not read.
            static_cast<QDropEvent*>(event)->acceptProposedAction();
            fraMainFrame_DragDrop();
            return true;
        default:
            break;
        }
    }
    return QDialog::eventFilter(watched, event);
}
