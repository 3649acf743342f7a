#include "gateway/mime/html_text.h"

#include <cstdint>

#include "common/text_scan.h"
#include "platform/ascii_case.h"

namespace zelta::mime {
namespace {

enum class Break { kNone, kLine, kParagraph };

struct TagRule {
  std::string_view Name;
  Break Breaks;
};

constexpr TagRule kTagRules[] = {
    {"p", Break::kParagraph},     {"h1", Break::kParagraph},
    {"h2", Break::kParagraph},    {"h3", Break::kParagraph},
    {"h4", Break::kParagraph},    {"h5", Break::kParagraph},
    {"h6", Break::kParagraph},    {"blockquote", Break::kParagraph},
    {"table", Break::kParagraph}, {"ul", Break::kParagraph},
    {"ol", Break::kParagraph},    {"pre", Break::kParagraph},
    {"hr", Break::kParagraph},    {"br", Break::kLine},
    {"div", Break::kLine},        {"tr", Break::kLine},
    {"li", Break::kLine},         {"dt", Break::kLine},
    {"dd", Break::kLine},         {"section", Break::kLine},
    {"article", Break::kLine},    {"header", Break::kLine},
    {"footer", Break::kLine},     {"title", Break::kLine},
};

// Elements whose content is not text for the reader.
constexpr std::string_view kHiddenElements[] = {"head", "script", "style", "template"};

struct Entity {
  std::string_view Name;
  char32_t Code;
};

constexpr Entity kEntities[] = {
    {"amp", '&'},       {"lt", '<'},       {"gt", '>'},        {"quot", '"'},     {"apos", '\''},
    {"nbsp", 0xA0},     {"mdash", 0x2014}, {"ndash", 0x2013},  {"laquo", 0xAB},   {"raquo", 0xBB},
    {"ldquo", 0x201C},  {"rdquo", 0x201D}, {"bdquo", 0x201E},  {"lsquo", 0x2018}, {"rsquo", 0x2019},
    {"hellip", 0x2026}, {"copy", 0xA9},    {"reg", 0xAE},      {"trade", 0x2122}, {"euro", 0x20AC},
    {"bull", 0x2022},   {"middot", 0xB7},  {"deg", 0xB0},      {"times", 0xD7},   {"shy", 0xAD},
    {"zwnj", 0x200C},   {"zwj", 0x200D},   {"numero", 0x2116},
};

void AppendUtf8(char32_t c, std::string* out) {
  if (c == 0 || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = 0xFFFD;
  if (c < 0x80) {
    *out += static_cast<char>(c);
  } else if (c < 0x800) {
    *out += static_cast<char>(0xC0 | (c >> 6));
    *out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    *out += static_cast<char>(0xE0 | (c >> 12));
    *out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    *out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    *out += static_cast<char>(0xF0 | (c >> 18));
    *out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    *out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    *out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

bool IsBlank(char ch) { return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r' || ch == '\f'; }

// The text being built: blanks run together, breaks wait until text follows
// so that no document begins or ends with empty lines.
class TextOut {
 public:
  void Text(std::string_view text) {
    for (char ch : text) Char(ch);
  }
  void Char(char ch) {
    if (!pre_ && IsBlank(ch)) {
      blank_ = !line_start_;
      return;
    }
    Flush();
    if (pre_ && ch == '\r') return;
    if (blank_) out_ += ' ';
    blank_ = false;
    out_ += ch;
    line_start_ = ch == '\n';
  }
  void BreakHere(Break b) {
    if (b > pending_) pending_ = b;
    blank_ = false;
  }
  void SetPre(bool pre) { pre_ = pre; }
  std::size_t Size() const { return out_.size(); }
  std::string_view Since(std::size_t size) const {
    return std::string_view(out_).substr(size < out_.size() ? size : out_.size());
  }
  std::string Take() {
    if (!out_.empty() && out_.back() != '\n') out_ += '\n';
    return std::move(out_);
  }

 private:
  void Flush() {
    if (pending_ == Break::kNone || out_.empty()) {
      pending_ = Break::kNone;
      return;
    }
    if (out_.back() != '\n') out_ += '\n';
    if (pending_ == Break::kParagraph && !(out_.size() >= 2 && out_[out_.size() - 2] == '\n'))
      out_ += '\n';
    pending_ = Break::kNone;
    line_start_ = true;
    blank_ = false;
  }

  std::string out_;
  Break pending_ = Break::kNone;
  bool blank_ = false;
  bool line_start_ = true;
  bool pre_ = false;
};

// Decodes the entity at html[i] ('&'); returns the bytes it took (0: none).
std::size_t DecodeEntity(std::string_view html, std::size_t i, std::string* out) {
  std::size_t end = html.find(';', i);
  if (end == std::string_view::npos || end - i > 12) return 0;
  std::string_view name = html.substr(i + 1, end - i - 1);
  char32_t code = 0;
  if (name.size() >= 2 && name[0] == '#') {
    bool hex = name[1] == 'x' || name[1] == 'X';
    std::size_t start = hex ? 2 : 1;
    if (start >= name.size()) return 0;
    for (std::size_t k = start; k < name.size(); ++k) {
      const auto ch = static_cast<unsigned char>(name[k]);
      const int digit = hex ? common::HexValue(ch) : (ch >= '0' && ch <= '9' ? ch - '0' : -1);
      if (digit < 0) return 0;
      code = code * (hex ? 16 : 10) + static_cast<char32_t>(digit);
      if (code > 0x10FFFF) code = 0x110000;
    }
  } else {
    for (const Entity& e : kEntities)
      if (name == e.Name) code = e.Code;
    if (code == 0) return 0;
  }
  if (code == 0xAD || code == 0x200C || code == 0x200D) return end - i + 1;  // invisible
  AppendUtf8(code, out);
  return end - i + 1;
}

struct Tag {
  std::string Name;  // lower case, without the slash
  bool Closing = false;
  std::size_t End = 0;  // position after '>'
  std::string Href;     // of an a, entities decoded
  std::string Alt;      // of an img, entities decoded
};

std::string DecodeEntities(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t used = text[i] == '&' ? DecodeEntity(text, i, &out) : 0;
    if (used == 0) out += text[i++];
    i += used;
  }
  return out;
}

// Keeps the value of the attribute when the tag is one whose value the text
// shows (a link's target, an image's words).
void KeepAttribute(std::string_view name, std::string_view value, Tag* tag) {
  if (tag->Name == "a" && platform::EqualIgnoringAsciiCase(name, "href"))
    tag->Href = DecodeEntities(value);
  else if (tag->Name == "img" && platform::EqualIgnoringAsciiCase(name, "alt"))
    tag->Alt = DecodeEntities(value);
}

// The attributes from html[k] up to the '>' that ends the tag (a quoted
// value may hold '>'); returns the position of that '>' or the end.
std::size_t ReadAttributes(std::string_view html, std::size_t k, Tag* tag) {
  while (k < html.size() && html[k] != '>') {
    if (IsBlank(html[k]) || html[k] == '/') {
      ++k;
      continue;
    }
    const std::size_t name_start = k;
    while (k < html.size() && !IsBlank(html[k]) && html[k] != '>' && html[k] != '=') ++k;
    const std::string_view name = html.substr(name_start, k - name_start);
    while (k < html.size() && IsBlank(html[k])) ++k;
    if (k >= html.size() || html[k] != '=') continue;
    ++k;
    while (k < html.size() && IsBlank(html[k])) ++k;
    std::size_t value_start = k;
    std::size_t value_end = k;
    if (k < html.size() && (html[k] == '"' || html[k] == '\'')) {
      const std::size_t close = html.find(html[k], k + 1);
      value_start = k + 1;
      value_end = close == std::string_view::npos ? html.size() : close;
      k = close == std::string_view::npos ? html.size() : close + 1;
    } else {
      while (k < html.size() && !IsBlank(html[k]) && html[k] != '>') ++k;
      value_end = k;
    }
    KeepAttribute(name, html.substr(value_start, value_end - value_start), tag);
  }
  return k;
}

Tag ReadTag(std::string_view html, std::size_t i) {
  Tag tag;
  std::size_t k = i + 1;
  if (k < html.size() && html[k] == '/') {
    tag.Closing = true;
    ++k;
  }
  while (k < html.size() && !IsBlank(html[k]) && html[k] != '>' && html[k] != '/')
    tag.Name += platform::LowerAscii(html[k++]);
  k = ReadAttributes(html, k, &tag);
  tag.End = k < html.size() ? k + 1 : html.size();
  return tag;
}

bool IsHidden(const std::string& name) {
  for (std::string_view hidden : kHiddenElements)
    if (name == hidden) return true;
  return false;
}

// Position after the closing tag of a hidden element (the end when none).
// Its content is not markup: a script's "a<b" must not hide the closing tag.
std::size_t SkipHidden(std::string_view html, std::size_t from, const std::string& name) {
  for (std::size_t k = html.find("</", from); k != std::string_view::npos;
       k = html.find("</", k + 2)) {
    std::size_t n = 0;
    while (n < name.size() && k + 2 + n < html.size() &&
           platform::LowerAscii(html[k + 2 + n]) == name[n])
      ++n;
    if (n == name.size()) return ReadTag(html, k).End;
  }
  return html.size();
}

// A link whose text is not its target shows the target after the text, in
// angle brackets, once: a reader of plain text cannot follow it otherwise.
// Targets within the page and scripts are no place to go.
struct OpenLink {
  std::string Href;
  std::size_t Start = 0;  // where its text begins in the output
};

bool IsShownTarget(std::string_view href) {
  return !href.empty() && href[0] != '#' &&
         !(href.size() >= 11 &&
           platform::EqualIgnoringAsciiCase(href.substr(0, 11), "javascript:"));
}

void CloseLink(OpenLink& link, TextOut& out) {
  if (link.Href.empty()) return;
  std::string_view text = out.Since(link.Start);
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  std::string_view target = link.Href;
  std::string_view bare = target;
  if (bare.size() > 7 && platform::EqualIgnoringAsciiCase(bare.substr(0, 7), "mailto:"))
    bare.remove_prefix(7);
  if (text != target && text != bare) {
    if (!text.empty()) out.Char(' ');
    out.Text("<" + link.Href + ">");
  }
  link.Href.clear();
}

void ApplyLinkOrImage(const Tag& tag, OpenLink& link, TextOut& out) {
  if (tag.Name == "img" && !tag.Alt.empty()) {
    out.Text(tag.Alt);
  } else if (tag.Name == "a") {
    // An a that is never closed ends where the next one begins.
    CloseLink(link, out);
    if (!tag.Closing && IsShownTarget(tag.Href)) {
      link.Href = tag.Href;
      link.Start = out.Size();
    }
  }
}

void ApplyTag(const Tag& tag, TextOut& out) {
  for (const TagRule& rule : kTagRules) {
    if (tag.Name != rule.Name) continue;
    out.BreakHere(rule.Breaks);
    if (tag.Name == "pre") out.SetPre(!tag.Closing);
    if (tag.Name == "li" && !tag.Closing) out.Text("* ");
    return;
  }
  if (tag.Name == "td" || tag.Name == "th") out.Char(' ');
}

}  // namespace

std::string HtmlToText(std::string_view html) {
  TextOut out;
  OpenLink link;
  std::size_t i = 0;
  while (i < html.size()) {
    char ch = html[i];
    if (ch == '<' && html.substr(i, 4) == "<!--") {
      std::size_t end = html.find("-->", i + 4);
      i = end == std::string_view::npos ? html.size() : end + 3;
    } else if (ch == '<' && i + 1 < html.size() &&
               (html[i + 1] == '/' || html[i + 1] == '!' || html[i + 1] == '?' ||
                (platform::LowerAscii(html[i + 1]) >= 'a' &&
                 platform::LowerAscii(html[i + 1]) <= 'z'))) {
      Tag tag = ReadTag(html, i);
      i = tag.End;
      if (!tag.Closing && IsHidden(tag.Name))
        i = SkipHidden(html, i, tag.Name);
      else if (tag.Name == "a" || tag.Name == "img")
        ApplyLinkOrImage(tag, link, out);
      else
        ApplyTag(tag, out);
    } else if (ch == '&') {
      std::string decoded;
      std::size_t used = DecodeEntity(html, i, &decoded);
      if (used == 0) {
        out.Char('&');
        ++i;
      } else {
        out.Text(decoded);
        i += used;
      }
    } else {
      out.Char(ch);
      ++i;
    }
  }
  CloseLink(link, out);
  return out.Take();
}

}  // namespace zelta::mime
