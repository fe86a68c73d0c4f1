#pragma once

#include <QString>
#include <QUrl>

namespace subrook {

/// The Feedback button's mail link: recipient, subject and body fixed by the program.
struct Feedback {
    /// "Subrook — Feedback".
    static QString subject();
    /// The message template; its last line names the operating system and its version
    /// (`osLine`, e.g. "Linux: Debian GNU/Linux 12 (bookworm)"), with no line break after it.
    static QString body(const QString& osLine);
    /// The running system's line for `body`: "macOS: ", "Linux: ", "Windows: " … followed by the
    /// version text the system reports for display.
    static QString operatingSystemLine();

    /// Percent-encodes `text` for a URL query: the UTF-8 bytes of every character outside the
    /// query-allowed set (unreserved, sub-delims, ":", "@", "/", "?") become %XX escapes
    /// (upper-case hex); characters of the set stay as they are.
    static QString encodeQueryComponent(const QString& text);

    /// "mailto:" + address + "?subject=" + encoded subject + "&body=" + encoded body.
    static QString linkText(const QString& address, const QString& osLine);
    /// The link as a URL for the desktop, or an invalid URL when the text does not form one.
    static QUrl link(const QString& address, const QString& osLine);

    /// Hands the link to the desktop's mail program. A link that is not a valid URL, or a
    /// desktop that cannot open it, changes nothing and shows nothing.
    static void send();
};

/// The maker's fixed addresses, set when the program is built.
struct MakerInfo {
    /// The recipient of the Feedback mail.
    static QString feedbackAddress();
    /// The web site behind the About sheet's "My Website" link (an absolute URL).
    static QString website();
};

} // namespace subrook
