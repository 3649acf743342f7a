#include "gateway/mime/html_text.h"

#include <gtest/gtest.h>

#include <string>

namespace zelta::mime {
namespace {

TEST(HtmlToText, TagsGoParagraphsAndBreaksStay) {
  struct Case {
    const char* html;
    const char* text;
  } cases[] = {
      {"", ""},
      {"plain", "plain\n"},
      {"<p>One</p><p>Two</p>", "One\n\nTwo\n"},
      {"<div>a</div><div>b</div>", "a\nb\n"},
      {"line<br>next<BR/>last", "line\nnext\nlast\n"},
      {"  many \n\t blanks   here ", "many blanks here\n"},
      {"<b>bold</b> and <a href=\"x>y\">link</a>", "bold and link <x>y>\n"},
      {"<head><title>t</title></head><script>x<y</script><style>p{}</style>body", "body\n"},
      {"a<!-- <p>hidden</p> -->b", "ab\n"},
      {"&lt;tag&gt; &amp; &quot;q&quot; &#65;&#x42; &unknown; & alone",
       "<tag> & \"q\" AB &unknown; & alone\n"},
      {"&mdash;&hellip;&#0;&#xFFFFFFFF;", "\xE2\x80\x94\xE2\x80\xA6\xEF\xBF\xBD\xEF\xBF\xBD\n"},
      {"<pre>  keep\n    this</pre>after", "  keep\n    this\n\nafter\n"},
      {"<ul><li>one<li>two</ul>", "* one\n* two\n"},
      {"<table><tr><td>a</td><td>b</td></tr><tr><td>c</td></tr></table>", "a b\nc\n"},
      {"<p>unclosed <b", "unclosed\n"},
      {"x < y and 1<2", "x < y and 1<2\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(HtmlToText(c.html), c.text) << c.html;
}

TEST(HtmlToText, LinksKeepTheirTargetsAndImagesTheirWords) {
  struct Case {
    const char* html;
    const char* text;
  } cases[] = {
      {"<a href=\"https://example.org/a?x=1&amp;y=2\">site</a>.",
       "site <https://example.org/a?x=1&y=2>.\n"},
      {"<A HREF='https://example.org/'>https://example.org/</A>", "https://example.org/\n"},
      {"<a href=mailto:ann@example.org>ann@example.org</a>", "ann@example.org\n"},
      {"<a href=\"mailto:ann@example.org\">Ann</a>", "Ann <mailto:ann@example.org>\n"},
      {"<a href=\"#top\">up</a> <a href=\"javascript:void(0)\">x</a>", "up x\n"},
      {"<a href=\"https://e.org/1\"><img src=\"b.png\" alt=\"Buy\"></a>",
       "Buy <https://e.org/1>\n"},
      {"<a href=\"https://e.org/2\"><img src=\"b.png\"></a>", "<https://e.org/2>\n"},
      {"<img alt=\"Logo &amp; name\" src=x>text", "Logo & nametext\n"},
      {"<a href=\"https://e.org/3\">never closed", "never closed <https://e.org/3>\n"},
      {"<a name=\"anchor\">plain</a>", "plain\n"},
      {"<a href=\"https://e.org/4\"\n  title=\"t\">multi\nline</a>",
       "multi line <https://e.org/4>\n"},
      {"<a href=\"unclosed", "<unclosed>\n"},
      {"<a href=>x</a><a href x>y</a>", "xy\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(HtmlToText(c.html), c.text) << c.html;
}

}  // namespace
}  // namespace zelta::mime
