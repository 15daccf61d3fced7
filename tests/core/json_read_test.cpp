// The reader's limits that config.json's own records never reach.
#include "core/json_read.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// An array of arrays of any depth, read element by element as records are.
struct Nested {
  std::vector<Nested> inner;
};

bool read_nested(json::Reader& r, Nested& out) {
  return json::read_array(r, out.inner,
                          [](json::Reader& rr, Nested& n) { return read_nested(rr, n); });
}

std::string nested_text(std::size_t depth) {
  return std::string(depth, '[') + std::string(depth, ']');
}

TEST(JsonRead, AtMost127ContainersOpenWhileReadingValues) {
  for (const std::size_t depth : {1u, 2u, 126u, 127u}) {
    const std::string text = nested_text(depth);
    json::Reader r(text);
    Nested n;
    EXPECT_TRUE(read_nested(r, n)) << depth << ": " << r.error_text();
  }
  const std::string text = nested_text(128);
  json::Reader r(text);
  Nested n;
  EXPECT_FALSE(read_nested(r, n));
  EXPECT_EQ(r.error_text(), "recursion limit exceeded at line 1 column 128");
}

TEST(JsonRead, SkippingHasNoDepthLimit) {
  const std::string text = nested_text(200000);
  json::Reader r(text);
  EXPECT_TRUE(r.skip_value()) << r.error_text();
  EXPECT_TRUE(r.at_end());
}

TEST(JsonRead, ViewsOfStringsWithAndWithoutEscapes) {
  struct Case {
    std::string_view text;
    std::string_view value;
  };
  const Case cases[] = {
      {R"("plain")", "plain"},
      {R"("C:\\Program Files\\a b\\x.exe")", "C:\\Program Files\\a b\\x.exe"},
      {R"("\"quoted\" \/ \b\f\n\r\t")", "\"quoted\" / \b\f\n\r\t"},
      {R"("\u00e9\u3042\ud83d\ude00")", "é\u3042\U0001F600"},
      {R"("a\u0000b")", std::string_view("a\0b", 3)},
      {"\"日本語 and more than sixteen bytes\"", "日本語 and more than sixteen bytes"},
  };
  for (const Case& c : cases) {
    json::Reader r(c.text);
    std::string_view view;
    ASSERT_TRUE(r.read_string_view(view)) << r.error_text();
    EXPECT_EQ(view, c.value);
    json::Reader again(c.text);
    std::string copy = "old content";
    ASSERT_TRUE(again.read_string(copy));
    EXPECT_EQ(copy, c.value);
  }
}

}  // namespace
