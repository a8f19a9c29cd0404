/*
 * Pins down how TKAttributes, an ordered list of name and value pairs, is edited, copied, sized
 * and rendered as XML attribute text. Tests build a small list, change it and mostly compare its
 * whole content through Dump, so a wrong order or a stray pair shows up as well as a wrong value.
 * The rendering tests compare ToText, with its quote, escaping and empty-value choices, against
 * exact strings. Each test makes its own lists, so they can run in any order.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kelvane/xml/ksspxml.h"

namespace kelvane {
namespace {

// The list as "name=value;" pieces, for compact comparisons.
std::string Dump(const TKAttributes& list) {
  // A pair with an empty name shows up as "=value;", which lets the Insert and Assign tests see
  // unnamed pairs.
  std::string text;
  for (int32_t i = 0; i < list.Count(); ++i) {
    const TKAttrArray pair = list.Items(i);
    text += pair[0] + "=" + pair[1] + ";";
  }
  return text;
}

// The third argument of Add asks for a search by name first. Pairs with an empty name are dropped
// whether or not it is set, and the overload taking a ready-made pair follows the same rules.
TEST(AttributesTest, AddAppendsOrUpdatesByExactName) {
  TKAttributes list;
  EXPECT_EQ(list.Count(), 0);
  list.Add("a", "1", false);
  list.Add("", "ignored", false);
  list.Add("", "ignored", true);
  list.Add("b", "2", true);
  list.Add("a", "3", true);   // updated in place
  list.Add("A", "4", true);   // the match test is case-sensitive
  list.Add("b", "5", false);  // without the test a second pair is appended
  list.Add(MakeAttrPair("c", "6"), false);
  list.Add(MakeAttrPair("c", "7"), true);
  EXPECT_EQ(Dump(list), "a=3;b=2;A=4;b=5;c=7;");
}

// Names may repeat, so an update has to choose: it changes the first x and leaves the second at 2.
TEST(AttributesTest, MatchUpdatesTheFirstPairOfThatName) {
  TKAttributes list;
  list.Add("x", "1", false);
  list.Add("x", "2", false);
  list.Add("x", "new", true);
  EXPECT_EQ(Dump(list), "x=new;x=2;");
}

TEST(AttributesTest, SequenceFormAddsInOrder) {
  TKAttributes list;
  // The match test also sees pairs added earlier in the same call: the last a finds the first one
  // and turns 1 into 3. Without the test, the call below appends a second a and still drops the
  // unnamed pair.
  list.Add({MakeAttrPair("a", "1"), MakeAttrPair("b", "2"), MakeAttrPair("a", "3")}, true);
  EXPECT_EQ(Dump(list), "a=3;b=2;");
  list.Add({MakeAttrPair("a", "4"), MakeAttrPair("", "5")}, false);
  EXPECT_EQ(Dump(list), "a=3;b=2;a=4;");
}

// The expected strings show an order of precedence. A requested match updates the pair whatever
// the index; otherwise a filled list accepts only indexes 0 to Count - 1, so with two pairs index
// 2 changes nothing. An empty list takes a named pair at any index. An empty name is refused there
// but accepted on a filled list, unlike in Add.
TEST(AttributesTest, InsertRules) {
  struct Case {
    const char* label;
    std::vector<TKAttrArray> before;
    int32_t index;
    std::string name;
    bool testMatch;
    std::string expected;
  };
  const std::vector<TKAttrArray> ab = {MakeAttrPair("a", "1"), MakeAttrPair("b", "2")};
  const Case cases[] = {
      {"front", ab, 0, "n", false, "n=v;a=1;b=2;"},
      {"middle", ab, 1, "n", false, "a=1;n=v;b=2;"},
      {"at Count does not append", ab, 2, "n", false, "a=1;b=2;"},
      {"negative index", ab, -1, "n", false, "a=1;b=2;"},
      {"empty list, any index", {}, 5, "n", false, "n=v;"},
      {"empty list, negative index", {}, -3, "n", true, "n=v;"},
      {"empty name on a filled list", ab, 0, "", false, "=v;a=1;b=2;"},
      {"empty name on an empty list", {}, 0, "", false, ""},
      {"match ignores the index", ab, 7, "b", true, "a=1;b=v;"},
      {"no match inserts", ab, 1, "c", true, "a=1;c=v;b=2;"},
      {"duplicate without match", ab, 0, "b", false, "b=v;a=1;b=2;"},
  };
  for (const Case& c : cases) {
    TKAttributes list;
    // Added without the match test, so the starting pairs go in exactly as listed.
    list.Add(c.before, false);
    list.Insert(c.index, c.name, "v", c.testMatch);
    EXPECT_EQ(Dump(list), c.expected) << c.label;
  }
}

TEST(AttributesTest, EmptyNameFromInsertRendersAsBareEquals) {
  TKAttributes list;
  list.Add("a", "1", false);
  list.Insert(0, "", "v", false);
  // The separating space and the equals sign are written even though there is no name between
  // them.
  EXPECT_EQ(list.ToText(), " =\"v\" a=\"1\"");
}

TEST(AttributesTest, OutOfRangeIndexesAreHarmless) {
  TKAttributes list;
  list.Add("a", "1", false);
  // With one pair, 1 is the first index past the end. Reading there gives a pair of empty strings,
  // and writing leaves the list as it was.
  for (int32_t index : {-1, 1, 100}) {
    EXPECT_EQ(list.Items(index), (TKAttrArray{"", ""})) << index;
    list.SetValueAt(index, "x");
  }
  list.SetValueAt(0, "changed");
  EXPECT_EQ(Dump(list), "a=changed;");
}

TEST(AttributesTest, ItemsReturnsACopy) {
  TKAttributes list;
  list.Add("a", "1", false);
  TKAttrArray pair = list.Items(0);
  pair[1] = "changed";
  EXPECT_EQ(list.Items(0)[1], "1");
}

// 100 pairs exceed the initial capacity of 15, so the order must survive several enlargements. The
// names are distinct, so the match test finds nothing and each Add appends.
TEST(AttributesTest, ManyPairsKeepTheirOrder) {
  TKAttributes list;
  std::string expected;
  for (int i = 0; i < 100; ++i) {
    list.Add("n" + std::to_string(i), std::to_string(i), true);
    expected += "n" + std::to_string(i) + "=" + std::to_string(i) + ";";
  }
  EXPECT_EQ(list.Count(), 100);
  EXPECT_EQ(Dump(list), expected);
}

// The list grows as soon as the count reaches the capacity, not one pair later: the 15th pair
// moves it from 15 to 60 and the 60th to 120. From 120 on the steps are 20 slots, which gives 320
// at 300 pairs.
TEST(AttributesTest, CapacityGrowsAndShrinksInSteps) {
  TKAttributes list;
  EXPECT_EQ(list.Capacity(), 15);
  // (pairs added so far, capacity then)
  const std::pair<int, int32_t> steps[] = {
      {1, 15},    {14, 15},   {15, 60},   {59, 60},   {60, 120},
      {119, 120}, {120, 140}, {139, 140}, {140, 160}, {300, 320},
  };
  int added = 0;
  // The counts must ascend, because the loop only ever adds the pairs still lacking.
  for (const auto& [count, capacity] : steps) {
    while (added < count)
      list.Add("n" + std::to_string(added++), "v", false);
    EXPECT_EQ(list.Capacity(), capacity) << count << " pairs";
  }
  list.Clear();
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(list.Capacity(), 320);  // Clear keeps the slots
  // Refilling to 50 pairs does not shrink the list, although 270 of the 320 slots are free; the
  // next pair does, leaving 51 + 100 = 151 slots.
  for (int i = 0; i < 50; ++i)
    list.Add("n", "v", false);
  EXPECT_EQ(list.Capacity(), 320);
  list.Add("n", "v", false);  // 51 pairs, more than 200 slots to spare: shrinks
  EXPECT_EQ(list.Capacity(), 151);
  EXPECT_EQ(list.Count(), 51);
  // An insertion at the front after the shrink checks that the smaller list can still be edited.
  list.Insert(0, "first", "v", false);
  EXPECT_EQ(list.Items(0)[0], "first");
  EXPECT_EQ(list.Count(), 52);
}

// Assign replaces the old content and skips the unnamed pair, yet keeps both pairs named a, so it
// does not merge duplicates. The source keeps its unnamed pair.
TEST(AttributesTest, AssignCopiesNamedPairs) {
  TKAttributes source;
  source.Add("a", "1", false);
  source.Add("a", "2", false);
  source.Insert(1, "", "unnamed", false);
  TKAttributes target;
  target.Add("old", "x", false);
  target.Assign(&source);
  EXPECT_EQ(Dump(target), "a=1;a=2;");
  EXPECT_EQ(Dump(source), "a=1;=unnamed;a=2;");
}

TEST(AttributesTest, SelfAssignKeepsThePairs) {
  TKAttributes list;
  list.Add("a", "1", false);
  list.Add("b", "2", false);
  // Clearing the target before reading the source would lose the pairs here, as both are the same
  // list.
  list.Assign(&list);
  EXPECT_EQ(Dump(list), "a=1;b=2;");
}

TEST(AttributesTest, AssignFromAnotherClassFailsAndKeepsThePairs) {
  // A TPersistent that is not a TKAttributes; its ClassName supplies the name expected in the
  // error message.
  class Other : public TPersistent {
   public:
    std::string ClassName() const override { return "TOther"; }
  };
  TKAttributes list;
  list.Add("a", "1", false);
  Other other;
  struct Case {
    const TPersistent* source;
    const char* message;
  };
  const Case cases[] = {{&other, "Cannot assign a TOther to a TKAttributes."},
                        {nullptr, "Cannot assign a Nil to a TKAttributes."}};
  for (const Case& c : cases) {
    try {
      list.Assign(c.source);
      // Reached only if Assign returns normally, which would otherwise go unnoticed.
      ADD_FAILURE() << "no error";
    } catch (const EConvertError& error) {
      EXPECT_STREQ(error.what(), c.message);
    }
    // The refusal must come before any change to the target, so the old pair is still there.
    EXPECT_EQ(Dump(list), "a=1;");
  }
}

TEST(AttributesToTextTest, RendersPairsInOrder) {
  TKAttributes list;
  list.Add("ss:Name", "A&B", false);
  list.Add("ss:Hidden", "", false);
  // The third argument decides whether pairs with empty values are written. When it is false, a
  // list holding nothing else renders as an empty string, without even a leading space.
  EXPECT_EQ(list.ToText('"', true, false), " ss:Name=\"A&amp;B\"");
  EXPECT_EQ(list.ToText('"', true, true), " ss:Name=\"A&amp;B\" ss:Hidden=\"\"");
  EXPECT_EQ(TKAttributes().ToText(), "");
  TKAttributes empties;
  empties.Add("x", "", false);
  EXPECT_EQ(empties.ToText('"', true, false), "");
}

// Both kinds of quote are escaped whichever one encloses the value, and a quote argument that is
// neither, such as x, falls back to the double quote. A lone bool argument sets escaping, while a
// lone character sets the quote.
TEST(AttributesToTextTest, QuoteAndEscapingChoices) {
  TKAttributes list;
  list.Add("v", "a\"b'c<&", false);
  struct Case {
    std::string text;
    std::string expected;
  };
  const Case cases[] = {
      {list.ToText('"', true, true), " v=\"a&quot;b&apos;c&lt;&amp;\""},
      {list.ToText('\'', true, true), " v='a&quot;b&apos;c&lt;&amp;'"},
      {list.ToText('x', true, true), " v=\"a&quot;b&apos;c&lt;&amp;\""},
      {list.ToText('"', false, true), " v=\"a\"b'c<&\""},
      {list.ToText('\'', false), " v='a\"b'c<&'"},
      {list.ToText('\''), " v='a&quot;b&apos;c&lt;&amp;'"},
      {list.ToText(false), " v=\"a\"b'c<&\""},
      {list.ToText(), " v=\"a&quot;b&apos;c&lt;&amp;\""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.text, c.expected);
}

// The forms without the third argument write empty values, as if it were true.
TEST(AttributesToTextTest, ShortFormsRenderEmptyValues) {
  TKAttributes list;
  list.Add("e", "", false);
  for (const std::string& text :
       {list.ToText('"', true), list.ToText('"'), list.ToText(true), list.ToText()})
    EXPECT_EQ(text, " e=\"\"");
}

TEST(AttributesToTextTest, EscapedValuesKeepLineBreaksAsReferences) {
  TKAttributes list;
  // The literal is split after \x01 because the following e would be read as another hex digit.
  // The explicit length of 10 counts each escape as one character.
  list.Add("tip",
           std::string("a\tb\nc\r\nd\x01"
                       "e",
                       10),
           false);
  // An XML parser turns raw tabs and line breaks in attribute values into spaces, so they are
  // written as character references. The \x01, which XML 1.0 does not allow, is dropped.
  EXPECT_EQ(list.ToText(true), " tip=\"a&#9;b&#10;c&#13;&#10;de\"");
  // Without escaping, the control character stays too: 6 characters up to the opening quote, 10 of
  // value and the closing quote make 17.
  EXPECT_EQ(list.ToText(false), std::string(" tip=\"a\tb\nc\r\nd\x01"
                                            "e\"",
                                            17));
}

// The text must go after what out already holds. The ampersand in a makes the escaping flag matter
// and the empty b makes the empty-value flag matter, so the four combinations give different
// strings.
TEST(AttributesToTextTest, AppendTextAddsWhatToTextReturns) {
  TKAttributes list;
  list.Add("a", "1&", false);
  list.Add("b", "", false);
  for (bool checkEntity : {false, true})
    for (bool addEmpty : {false, true}) {
      std::string out = "<t";
      list.AppendText(out, '\'', checkEntity, addEmpty);
      EXPECT_EQ(out, "<t" + list.ToText('\'', checkEntity, addEmpty));
    }
}

}  // namespace
}  // namespace kelvane
