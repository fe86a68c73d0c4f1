#pragma once

#include <QString>
#include <QUrl>
#include <functional>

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

    /// What became of a feedback mail handed to the desktop.
    enum class Sent { handedOver, noAddress, invalidLink, noMailProgram };

    /// Hands the link for `address` to `open` (the desktop's mail program in the window). Says
    /// why nothing was handed over: no address, an address that forms no link, or an `open`
    /// that failed (the desktop has no program for "mailto:" links).
    static Sent send(const QString& address, const std::function<bool(const QUrl&)>& open);

    /// The title and the text of the message shown when no mail program took the link: the
    /// address is part of the text so that the user can write by hand.
    static QString noMailProgramTitle();
    static QString noMailProgramText(const QString& address);
};

/// The maker's addresses, set when the program is built (both may be empty: a build without
/// them shows no Feedback button and no web site link).
struct MakerInfo {
    /// The recipient of the Feedback mail; empty when the build has none.
    static QString feedbackAddress();
    /// The web site behind the About sheet's "My Website" link (an absolute URL); empty when
    /// the build has none.
    static QString website();
    /// Replaces both for the rest of the run (tests picture the window with and without them).
    static void setAddresses(const QString& feedbackAddress, const QString& website);
};

} // namespace subrook
