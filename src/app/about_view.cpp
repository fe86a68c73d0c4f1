/*
 * Builds the About dialog as a fixed 400 by 400 window-modal column: the app symbol, the name and
 * tagline, the version, three plain-text credit lines, an optional website link and a Close
 * button. The website link and its divider are always created but are shown only when the maker's
 * address passes the URL check. The Close button and a Ctrl+Escape shortcut both accept the
 * dialog. The accessors in the header return the button and the link label, and both are always
 * non-null after construction.
 */
#include "app/about_view.h"

#include "app/feedback.h"
#include "app/style.h"
#include "app/symbols.h"
#include "version.h"

#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QUrl>
#include <QVBoxLayout>

namespace subrook {
namespace {

// Plain text format makes the label show markup characters literally instead of rendering them,
// and the object name lets tests and style sheets find each label.
QLabel* text(const QString& content, const QString& name, QWidget* parent) {
    auto* label = new QLabel(content, parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    return label;
}

} // namespace

AboutView::AboutView(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("aboutView"));
    setWindowTitle(QStringLiteral("About Subrook"));
    setWindowModality(Qt::WindowModal);
    setFixedSize(400, 400);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(18);

    QLabel* mark = symbolLabel(Symbol::appMark, 56, style::accent(palette()), this);
    mark->setObjectName(QStringLiteral("aboutSymbol"));
    layout->addWidget(mark, 0, Qt::AlignHCenter);

    QLabel* name = text(QStringLiteral("Subrook"), QStringLiteral("aboutName"), this);
    QFont nameFont = style::font(style::TextStyle::title2, font());
    nameFont.setBold(true);
    name->setFont(nameFont);
    layout->addWidget(name, 0, Qt::AlignHCenter);

    QLabel* tagline =
        text(QStringLiteral("DCI operations for SRT files"), QStringLiteral("aboutTagline"), this);
    style::setTextStyle(tagline, style::TextStyle::title2);
    style::setTextColor(tagline, style::secondaryText(palette()));
    layout->addWidget(tagline, 0, Qt::AlignHCenter);

    QLabel* version =
        text(QStringLiteral("Version " SUBROOK_VERSION), QStringLiteral("aboutVersion"), this);
    style::setTextColor(version, style::secondaryText(palette()));
    layout->addWidget(version, 0, Qt::AlignHCenter);

    layout->addWidget(style::horizontalDivider(this));

    auto* credits = new QVBoxLayout();
    credits->setSpacing(6);
    credits->addWidget(text(QStringLiteral("Subrook — subtitle delivery tools"),
                            QStringLiteral("aboutCredit1"), this));
    credits->addWidget(text(QStringLiteral("Design and development by the Subrook team"),
                            QStringLiteral("aboutCredit2"), this));
    QLabel* third = text(QStringLiteral("Built with Qt, ICU, PCRE2 and expat"),
                         QStringLiteral("aboutCredit3"), this);
    style::setTextColor(third, style::secondaryText(palette()));
    credits->addWidget(third);
    layout->addLayout(credits);

    // A build without the maker's web site shows no link rather than one to nowhere; so does
    // one whose address is not an absolute URL.
    const QString website = MakerInfo::website();
    // StrictMode rejects addresses with invalid characters instead of repairing them, and an
    // address without a scheme parses as relative, so either one leaves hasWebsite false and hides
    // both the divider and the link.
    const QUrl websiteUrl(website, QUrl::StrictMode);
    const bool hasWebsite = !website.isEmpty() && websiteUrl.isValid() && !websiteUrl.isRelative();
    QFrame* linksDivider = style::horizontalDivider(this);
    linksDivider->setObjectName(QStringLiteral("aboutLinksDivider"));
    linksDivider->setVisible(hasWebsite);
    layout->addWidget(linksDivider);

    auto* links = new QVBoxLayout();
    links->setSpacing(10);
    m_website = new QLabel(this);
    m_website->setObjectName(QStringLiteral("aboutWebsiteLink"));
    m_website->setTextFormat(Qt::RichText);
    // The address is HTML-escaped before it goes into the href, so a quote or an ampersand in it
    // cannot break the anchor markup of this rich-text label.
    m_website->setText(
        QStringLiteral("<a href=\"%1\">My Website</a>").arg(website.toHtmlEscaped()));
    m_website->setTextInteractionFlags(Qt::TextBrowserInteraction);
    // With external links enabled, a click opens the address through Qt's desktop services instead
    // of only emitting linkActivated.
    m_website->setOpenExternalLinks(true);
    // The label exists even when it is hidden, so websiteLink() always returns a live widget.
    m_website->setVisible(hasWebsite);
    links->addWidget(m_website);
    layout->addLayout(links);

    layout->addStretch(1);

    m_close = new QPushButton(QStringLiteral("Close"), this);
    m_close->setObjectName(QStringLiteral("aboutCloseButton"));
    // Turning off auto-default stops the dialog from making Close the default button that Return
    // presses.
    m_close->setAutoDefault(false);
    connect(m_close, &QPushButton::clicked, this, &QDialog::accept);
    // A shortcut of its own rather than the button's, which would close only after the
    // button's pressed look has been shown for a while.
    auto* shortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Escape), this);
    connect(shortcut, &QShortcut::activated, this, &QDialog::accept);
    layout->addWidget(m_close, 0, Qt::AlignHCenter);
}

// Every key, Escape included, goes to QDialog's own handling unchanged.
void AboutView::keyPressEvent(QKeyEvent* event) {
    // Escape closes this sheet as it closes every other one; Ctrl+Escape stays for those used
    // to it.
    QDialog::keyPressEvent(event);
}

} // namespace subrook
