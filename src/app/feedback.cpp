/*
 * Builds the Feedback mail link and keeps the maker's addresses. The subject and a body template
 * ending in an operating-system line are percent-encoded for a URL query and joined into a
 * "mailto:" text. That text is parsed strictly into a URL and handed to a caller-supplied opener.
 * send reports why nothing was handed over. The feedback address and web site live in one
 * function-local static that setAddresses replaces as a whole.
 */
#include "app/feedback.h"

#include <QByteArray>
#include <QSysInfo>

namespace subrook {
namespace {

// Bytes are tested one at a time, so each byte of a multi-byte UTF-8 sequence (all are 0x80 or
// above) falls to the default and is escaped. Space, '#', '%' and '"' are escaped too.
bool isQueryAllowed(unsigned char byte) {
    if ((byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
        (byte >= '0' && byte <= '9')) {
        return true;
    }
    switch (byte) {
    case '-': // unreserved
    case '.':
    case '_':
    case '~':
    case '!': // sub-delims
    case '$':
    case '&':
    case '\'':
    case '(':
    case ')':
    case '*':
    case '+':
    case ',':
    case ';':
    case '=':
    case ':': // allowed in a query besides those
    case '@':
    case '/':
    case '?':
        return true;
    default:
        return false;
    }
}

} // namespace

QString Feedback::subject() {
    return QStringLiteral("Subrook — Feedback");
}

QString Feedback::body(const QString& osLine) {
    return QStringLiteral(
               "Please describe your issue or request below:\n\n---\n\nApp Version: 1.0\n") +
           osLine;
}

QString Feedback::operatingSystemLine() {
#if defined(Q_OS_MACOS)
    const QString system = QStringLiteral("macOS");
#elif defined(Q_OS_WIN)
    const QString system = QStringLiteral("Windows");
#elif defined(Q_OS_LINUX)
    const QString system = QStringLiteral("Linux");
#else
    const QString system = QSysInfo::kernelType();
#endif
    return system + QStringLiteral(": ") + QSysInfo::prettyProductName();
}

QString Feedback::encodeQueryComponent(const QString& text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    const QByteArray utf8 = text.toUtf8();
    QByteArray encoded;
    // Three bytes per input byte covers the worst case, where every byte becomes a %XX escape.
    encoded.reserve(utf8.size() * 3);
    for (const char c : utf8) {
        const auto byte = static_cast<unsigned char>(c);
        if (isQueryAllowed(byte)) {
            encoded.append(c);
        } else {
            encoded.append('%');
            // The high nibble picks the first digit and the low nibble the second. For example,
            // the em dash in the subject is UTF-8 E2 80 94 and becomes "%E2%80%94", and a space
            // (0x20) becomes "%20".
            encoded.append(kHex[byte >> 4]);
            encoded.append(kHex[byte & 0x0F]);
        }
    }
    // Every byte appended is ASCII, so reading it as Latin-1 loses nothing.
    return QString::fromLatin1(encoded);
}

QString Feedback::linkText(const QString& address, const QString& osLine) {
    return QStringLiteral("mailto:") + address + QStringLiteral("?subject=") +
           encodeQueryComponent(subject()) + QStringLiteral("&body=") +
           encodeQueryComponent(body(osLine));
}

QUrl Feedback::link(const QString& address, const QString& osLine) {
    // Strict parsing: a maker address with characters a URL cannot hold gives no link at all
    // rather than a silently repaired one.
    return QUrl(linkText(address, osLine), QUrl::StrictMode);
}

Feedback::Sent Feedback::send(const QString& address,
                              const std::function<bool(const QUrl&)>& open) {
    // An empty address is reported before any link is built, so `open` is not called.
    if (address.isEmpty()) {
        return Sent::noAddress;
    }
    const QUrl url = link(address, operatingSystemLine());
    if (!url.isValid()) {
        return Sent::invalidLink;
    }
    // Any false from `open` is reported as noMailProgram.
    return open(url) ? Sent::handedOver : Sent::noMailProgram;
}

QString Feedback::noMailProgramTitle() {
    return QStringLiteral("No Mail Program");
}

QString Feedback::noMailProgramText(const QString& address) {
    return QStringLiteral("No mail program could be started to send feedback.\n\n"
                          "Please write to %1 with your mail program or web mail.")
        .arg(address);
}

namespace {

// The defaults come from build-time macros. setAddresses overwrites both fields together.
struct Addresses {
    QString feedback = QStringLiteral(SUBROOK_FEEDBACK_ADDRESS);
    QString website = QStringLiteral(SUBROOK_WEBSITE);
};

// Built on the first call and shared by every later call for the rest of the run.
Addresses& addresses() {
    static Addresses instance;
    return instance;
}

} // namespace

QString MakerInfo::feedbackAddress() {
    return addresses().feedback;
}

QString MakerInfo::website() {
    return addresses().website;
}

void MakerInfo::setAddresses(const QString& feedbackAddress, const QString& website) {
    addresses() = Addresses{feedbackAddress, website};
}

} // namespace subrook
