/*
 * Decides whether a web service URL may be requested and by which route, and builds the text that
 * names the client to the service. PlanJsonRequest never repairs a URL: it passes on the exact
 * bytes or returns nothing. The shorter ServiceUserAgent forms end in the one that takes version
 * and contact, so the contact is cleaned in one place.
 */
#include "search/json_request.h"

#include <QUrl>

#include "common/version.h"
#include "search/proxy_bypass.h"

namespace albumhound {
namespace {

// A colon fails, which rules out IPv6 addresses.
bool IsPlainHost(const QString& host) {
  if (host.isEmpty()) return false;
  for (QChar c : host) {
    const char16_t u = c.unicode();
    const bool ok = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') ||
                    (u >= '0' && u <= '9') || u == '-' || u == '.' || u == '_';
    if (!ok) return false;
  }
  return true;
}

}  // namespace

std::optional<FetchRequest> PlanJsonRequest(const Settings& settings,
                                            const QByteArray& url) {
  // Tests the raw bytes, because these are sent and not QUrl's form of them. Non-ASCII text must
  // therefore arrive percent-encoded.
  for (char c : url) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte <= 0x20 || byte >= 0x7F) return std::nullopt;
  }
  const QUrl parsed(QString::fromLatin1(url), QUrl::StrictMode);
  const QString scheme = parsed.scheme();
  if (!parsed.isValid() ||
      (scheme != QLatin1String("http") && scheme != QLatin1String("https")) ||
      !parsed.userInfo().isEmpty() || !IsPlainHost(parsed.host())) {
    return std::nullopt;
  }
  FetchRequest request;
  request.host = parsed.host().toLatin1();
  request.url = url;
  request.route = ChooseProxyRoute(settings, request.host);
  return request;
}

QByteArray ServiceUserAgent(const QByteArray& version,
                            const QByteArray& contact) {
  QByteArray agent = QByteArrayLiteral("Albumhound/") + version;
  QByteArray clean = contact;
  for (char& c : clean) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
  }
  // Trimmed after the replacement, so a contact of nothing but control characters counts as empty
  // and adds no brackets.
  clean = clean.trimmed();
  if (!clean.isEmpty()) agent += QByteArrayLiteral(" ( ") + clean + " )";
  return agent;
}

QByteArray ServiceUserAgent(const Settings& settings) {
  return ServiceUserAgent(QByteArray(kVersion), settings.Contact);
}

QByteArray ServiceUserAgent() {
  return ServiceUserAgent(QByteArray(kVersion), BuiltInContact());
}

}  // namespace albumhound
