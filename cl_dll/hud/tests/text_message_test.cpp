// "TextMsg" and the '#' key expansion: titles keys, localisation keys, the
// destinations and the bounded buffers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "text_fixture.h"
#include "text_message.h"

namespace {

class TextMessageTest : public TextFixture {
 protected:
  void SetUp() override {
    TextFixture::SetUp();
    host.SetTitle({.name = "Hello", .text = "Hi there"});
    host.SetTitle({.name = "Ref", .text = "#Loc_Ref"});
    host.SetTitle({.name = "Redir", .effect = -2, .text = "to the console"});
    host.SetTitle({.name = "Empty", .nullText = true});
    Localize_AddString("Loc_Ref", "Localised");
    Localize_AddString("Loc_Join", "%s1 joined %s2\r");
  }

  int TextMsg(int destination, const std::vector<std::string>& strings) {
    return host.SendMessage("TextMsg", Strings({static_cast<std::uint8_t>(destination)}, strings));
  }
};

TEST_F(TextMessageTest, ExpandsTitlesAndLocalisationKeys) {
  struct Case {
    const char* text;
    int size;
    const char* expected;
  };
  const Case kCases[] = {
      {"plain words", 64, "plain words"},
      // A titles text is copied in and the copy goes on after the key.
      {"#Hello, world", 64, "Hi there, world"},
      // A titles text that is a key, or a key only the dictionary knows, ends the expansion.
      {"A #Ref tail", 64, "A Localised"},
      {"Go #Loc_Ref now", 64, "Go Localised"},
      // Neither table: the key itself, and the expansion ends.
      {"x #Nope y", 64, "x Nope"},
      // The key range takes the six characters between 'Z' and 'a'.
      {"#Key_[x]^ y", 64, "Key_[x]^"},
      {"abcdefgh", 5, "abcd"},
      {"#Hello", 4, "Hi "},
      {"#Loc_Ref", 6, "Local"},
      {"", 8, ""},
  };
  for (const Case& c : kCases) {
    std::vector<char> out(static_cast<std::size_t>(c.size), 'Z');
    ExpandLocalizedKeys(c.text, out.data(), c.size);
    EXPECT_EQ(std::string(out.data()), c.expected) << c.text;
  }
}

TEST_F(TextMessageTest, ExpansionBoundsAnOverlongKey) {
  const std::string key(3000, 'K');
  const std::string text = "#" + key;
  char out[4096];
  ExpandLocalizedKeys(text.c_str(), out, sizeof(out));
  EXPECT_EQ(std::string(out), std::string(255, 'K'));
  // The static form holds 1023 characters and is overwritten by the next call.
  const std::string longText(2000, 'a');
  EXPECT_EQ(std::string(ExpandLocalizedKeysStatic(longText.c_str())), std::string(1023, 'a'));
  const char* first = ExpandLocalizedKeysStatic("#Hello");
  EXPECT_STREQ(first, "Hi there");
  EXPECT_EQ(ExpandLocalizedKeysStatic("other"), first);
  EXPECT_STREQ(first, "other");
  ExpandLocalizedKeys("abc", out, 0);  // no room at all: nothing written
}

TEST_F(TextMessageTest, LooksUpTitlesStrings) {
  const char* plain = "no key";
  EXPECT_EQ(LookupTitlesString(plain, nullptr), plain);
  EXPECT_STREQ(LookupTitlesString(nullptr, nullptr), "");
  EXPECT_STREQ(LookupTitlesString("#Missing", nullptr), "#Missing");
  EXPECT_STREQ(LookupTitlesString("#Empty", nullptr), "#Empty");
  EXPECT_STREQ(LookupTitlesString("#Hello", nullptr), "Hi there");
  EXPECT_STREQ(LookupTitlesString("#Ref", nullptr), "Localised");
  int destination = 4;
  EXPECT_STREQ(LookupTitlesString("#Hello", &destination), "Hi there");
  EXPECT_EQ(destination, 4);
  EXPECT_STREQ(LookupTitlesString("#Redir", &destination), "to the console");
  EXPECT_EQ(destination, 2);
}

TEST_F(TextMessageTest, PrintsToTheConsoleDestinations) {
  struct Case {
    int destination;
    std::vector<std::string> strings;
    const char* console;
  };
  const Case kCases[] = {
      {2, {"Hello %s1\r", "Bob"}, "Hello Bob\n"},
      {1, {"Note"}, "\x01Note"},
      // A message key the titles table lacks is printed as sent, '#' included.
      {2, {"#Missing_Key"}, "#Missing_Key"},
      {2, {"#Ref"}, "Localised"},
      // Parameters 1, 3 and 4 are looked up; parameter 2 is taken as sent.
      {2, {"%s1 and %s2 and %s3", "#Loc_Ref", "#Loc_Ref", "#Hello"}, "Localised and #Loc_Ref and Hi there"},
      {2, {"[%s1]", "#Unknown"}, "[#Unknown]"},
      {2, {"[%s1][%s2]", "Bob\n", "Ann\r"}, "[Bob][Ann]"},
      {2, {"%s1", "#Loc_Join", "x"}, "%s1 joined %s2"},
      // A negative effect redirects the message.
      {4, {"#Redir"}, "to the console"},
      {0, {"nothing"}, ""},
      {6, {"nothing"}, ""},
  };
  for (const Case& c : kCases) {
    host.ClearConsole();
    EXPECT_EQ(TextMsg(c.destination, c.strings), 1);
    EXPECT_EQ(host.Console(HostChannel::kConsole), c.console) << c.strings[0];
    EXPECT_EQ(host.Console(HostChannel::kCenter), "") << c.strings[0];
  }
}

TEST_F(TextMessageTest, CentreDestinationPrintsInTheCentre) {
  EXPECT_EQ(TextMsg(4, {"Round %s1", "two"}), 1);
  EXPECT_EQ(host.Console(HostChannel::kCenter), "Round two");
  EXPECT_EQ(host.Console(HostChannel::kConsole), "");
}

TEST_F(TextMessageTest, TakesShortAndEmptyPayloads) {
  EXPECT_EQ(host.SendMessage("TextMsg", {}), 1);
  EXPECT_EQ(host.SendMessage("TextMsg", {2}), 1);
  EXPECT_EQ(host.SendMessage("TextMsg", {2, 'a', 'b'}), 1);  // unterminated: the letters read
  EXPECT_EQ(host.Console(HostChannel::kConsole), "ab");
  EXPECT_EQ(host.Console(HostChannel::kCenter), "");
}

TEST_F(TextMessageTest, CutsLongTextsTo511Characters) {
  const std::string longText(1500, 'm');
  EXPECT_EQ(TextMsg(2, {longText}), 1);
  EXPECT_EQ(host.Console(HostChannel::kConsole), std::string(511, 'm'));
  host.ClearConsole();
  EXPECT_EQ(TextMsg(2, {"%s1%s1", longText}), 1);
  EXPECT_EQ(host.Console(HostChannel::kConsole), std::string(511, 'm'));
}

}  // namespace
