/*
 * Turns a page address into a request that can be sent, or nullopt when the host or the proxy data
 * is unacceptable. The address is rebuilt from its checked host and escaped object name, always on
 * port 80, and the proxy route is then chosen for that same host.
 */
#include "search/fetch_request.h"

#include "search/search_query.h"

namespace albumhound {
namespace {

// Only ASCII letters, digits, '-', '.' and '_' pass, so a colon or a bracket refuses the whole
// host.
bool IsPlainHostName(const QByteArray& host) {
  if (host.isEmpty()) return false;
  for (char c : host) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                    (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_';
    if (!ok) return false;
  }
  return true;
}

bool HasByte(const QByteArray& text, bool (*match)(unsigned char)) {
  for (char c : text) {
    if (match(static_cast<unsigned char>(c))) return true;
  }
  return false;
}

bool IsControlOrBlank(unsigned char byte) {
  return byte <= 0x20 || byte == 0x7F;
}

// libcurl may copy proxy credentials into a header as they are, and a zero
// byte would cut them short without a word.
bool IsLineBreakOrNul(unsigned char byte) {
  return byte == '\r' || byte == '\n' || byte == '\0';
}

// A blank becomes %20 and a tab %09, since either could break up the request line. An existing '%'
// is left alone, so text already escaped is not escaped twice; bytes from 0x80 up also pass
// unchanged.
QByteArray RequestLineSafe(const QByteArray& object_name) {
  static const char kHex[] = "0123456789ABCDEF";
  QByteArray out;
  out.reserve(object_name.size());
  for (char c : object_name) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte <= 0x20 || byte == 0x7F) {
      out += '%';
      out += kHex[byte >> 4];
      out += kHex[byte & 0xF];
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace

std::optional<FetchRequest> PlanFetchRequest(const Settings& settings,
                                             const QByteArray& url) {
  FetchRequest request;
  request.host = HostOf(url);
  if (!IsPlainHostName(request.host)) return std::nullopt;
  // The fragment ("#fdbsr" of later pages) is for the reader, not the server.
  QByteArray object_name = ObjectNameOf(url);
  const qsizetype fragment = object_name.indexOf('#');
  if (fragment >= 0) object_name.truncate(fragment);
  request.url = QByteArrayLiteral("http://") + request.host +
                QByteArrayLiteral(":80/") + RequestLineSafe(object_name);
  request.route = ChooseProxyRoute(settings, request.host);
  // Checked for a proxy route only, as the other routes use none of these fields. Blanks are
  // refused in the proxy address but allowed in user and password.
  if (request.route.kind == ProxyRoute::Kind::kProxy &&
      (HasByte(request.route.proxy, IsControlOrBlank) ||
       HasByte(request.route.user, IsLineBreakOrNul) ||
       HasByte(request.route.password, IsLineBreakOrNul))) {
    return std::nullopt;
  }
  return request;
}

}  // namespace albumhound
