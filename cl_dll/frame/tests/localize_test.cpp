// Localisation through the engine stand-in: its in-memory files, LoadFile,
// FreeFile, ParseToken, settings and console. The module's code is linked in
// and bound to the stand-in's table with Initialize, as the engine binds it.
#include "localize.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine_api.h"
#include "engine_host.h"
#include "module_exports.h"

namespace
{
// Writes each unit low byte first, so U+00E9 becomes E9 00, and puts the mark FF FE in front
// unless told otherwise. Surrogate pairs need no special care, since units are copied one by one.
std::string Utf16File(const std::u16string& text, bool withMark = true)
{
	std::string bytes = withMark ? std::string("\xFF\xFE", 2) : std::string();
	for (char16_t u : text)
	{
		bytes.push_back(static_cast<char>(u & 0xFF));
		bytes.push_back(static_cast<char>(u >> 8));
	}
	return bytes;
}

// Wraps the pairs in a complete header. The first closing brace ends the token list and the second
// ends the file's outer block, so the last pair's text is never the file's final token and is
// kept.
std::string TokenFile(const std::string& pairs) { return "\"lang\"\n{\n\"Language\" \"x\"\n\"Tokens\"\n{\n" + pairs + "}\n}\n"; }

// Each test gets its own host, but the dictionary is global to the module and outlives it. That is
// why it is emptied both before and after every test.
class LocalizeTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		// Drops whatever an earlier test left in the dictionary, before the module is bound to
		// this test's host.
		Localize_Shutdown();
		// A fatal check: when binding fails, the test body is skipped instead of running against
		// an unbound table.
		ASSERT_EQ(Initialize(reinterpret_cast<EngineApi*>(host.Engine().Data()), 7), 1);
		// Binding may itself print or call the engine, so both records are wiped and a test sees
		// just what it causes.
		host.ClearConsole();
		host.ClearCalls();
	}
	void TearDown() override
	{
		Localize_Shutdown();
		// Checked after the shutdown in every test, which makes each test also a leak check for
		// the files it loads, including those whose parse fails.
		EXPECT_EQ(host.LoadedFileCount(), 0) << "a loaded file was not freed";
		EXPECT_EQ(host.TrapCount(), 0);
	}

	// Gives the requested paths in call order, missing files included, because the host records
	// the request and not its success. It also checks that each request passes 5 as its second
	// argument.
	std::vector<std::string> LoadedPaths()
	{
		std::vector<std::string> paths;
		for (const HostCall& call : host.Calls("LoadFile"))
		{
			paths.push_back(std::get<std::string>(call.args[0]));
			EXPECT_EQ(std::get<long long>(call.args[1]), 5);
		}
		return paths;
	}

	// Copies the result into a string so that comparisons are by text. A null result can't go
	// through here, and neither can a check of which pointer came back; such tests call
	// Localize_Lookup directly.
	std::string Lookup(const char* text) { return Localize_Lookup(text); }

	EngineHost host;
};

using Paths = std::vector<std::string>;

// Later files override earlier ones key by key. A comes from the first file, B is replaced by the
// second, C by the third, and D by the French file, so each key shows a different layer winning.
TEST_F(LocalizeTest, InitLoadsEnglishThenTheInterfaceLanguage)
{
	host.AddFile("resource/basis_english.txt", TokenFile("\"A\" \"basis A\"\n\"B\" \"basis B\"\n\"C\" \"basis C\"\n"));
	host.AddFile("resource/tacops_english.txt", TokenFile("\"B\" \"tacops B\"\n"));
	host.AddFile("resource/tzone_english.txt", TokenFile("\"C\" \"tzone C\"\n\"D\" \"tzone D\"\n"));
	host.AddFile("resource/tzone_french.txt", TokenFile("\"D\" \"tzone D fr\"\n"));
	host.SetCvar("ui_language", "french");
	Localize_Init();
	const std::vector<HostCall> commands = host.Calls("ClientCommand");
	// Fatal, because the next line indexes the first command.
	ASSERT_EQ(commands.size(), 1u);
	EXPECT_EQ(std::get<std::string>(commands[0].args[0]), "exec frontmenu.cfg\n");
	// Only one French file exists, yet all three are requested: a missing file doesn't stop the
	// ones after it.
	EXPECT_EQ(LoadedPaths(), (Paths{"resource/basis_english.txt", "resource/tacops_english.txt",
									"resource/tzone_english.txt", "resource/basis_french.txt",
									"resource/tacops_french.txt", "resource/tzone_french.txt"}));
	EXPECT_EQ(Lookup("#A"), "basis A");
	EXPECT_EQ(Lookup("#B"), "tacops B");
	EXPECT_EQ(Lookup("#C"), "tzone C");
	EXPECT_EQ(Lookup("#D"), "tzone D fr");
	// The missing French files are reported, the English texts stay.
	EXPECT_NE(host.Console(HostChannel::kConsole)
				  .find("Localize_AddToDict( resource/basis_french.txt ): couldn't open file. Some strings will not be "
						"localized!.\n"),
			  std::string::npos);

	// A second initialisation starts from an empty dictionary.
	host.SetCvar("ui_language", "");
	// The new content has no D, so D could be found only if the first dictionary had survived. The
	// failed lookup returns its text with the hash still on it.
	host.AddFile("resource/tzone_english.txt", TokenFile("\"E\" \"tzone E\"\n"));
	Localize_Init();
	EXPECT_EQ(Lookup("#D"), "#D");
	EXPECT_EQ(Lookup("#E"), "tzone E");
}

// An empty language or exactly "english" adds no second pass. "English" differs in case, so it
// counts as another language and its files are requested again under that spelling. The tacops
// file is loaded only for the directory "tzone": "tzoner" and "TZONE" don't get it, and "basis"
// doesn't load its own file twice.
TEST_F(LocalizeTest, EnglishIsLoadedOnceAndDirectoriesCompareExactly)
{
	struct Case
	{
		const char* directory;
		const char* language;
		Paths paths;
	};
	const Case kCases[] = {
		{"tzone", "english", {"resource/basis_english.txt", "resource/tacops_english.txt", "resource/tzone_english.txt"}},
		{"tzone", "", {"resource/basis_english.txt", "resource/tacops_english.txt", "resource/tzone_english.txt"}},
		{"tzoner", "English", {"resource/basis_english.txt", "resource/tzoner_english.txt",
							   "resource/basis_English.txt", "resource/tzoner_English.txt"}},
		{"basis", "english", {"resource/basis_english.txt"}},
		{"TZONE", "english", {"resource/basis_english.txt", "resource/TZONE_english.txt"}},
	};
	for (const Case& c : kCases)
	{
		host.gameDirectory = c.directory;
		host.SetCvar("ui_language", c.language);
		// Calls pile up in the host, so without this each case would also see the paths of those
		// before it.
		host.ClearCalls();
		Localize_Init();
		EXPECT_EQ(LoadedPaths(), c.paths) << c.directory << " " << c.language;
	}
}

TEST_F(LocalizeTest, EncodingsByByteOrderMark)
{
	// The accented letter is written as its two UTF-8 bytes, C3 A9, which is also what a lookup
	// must return when the file was UTF-16.
	const std::string pairs = "\"K\" \"caf\xC3\xA9\"\n\"Z\" \"last\"\n";
	struct Case
	{
		const char* name;
		std::string content;
		bool loaded;
		std::string message;
	};
	// The UTF-32 mark begins with the same FF FE as the UTF-16 one, so the two zero bytes after it
	// must be looked at before UTF-16 is assumed. Strings holding zeros are built with an explicit
	// length, since a plain literal would end at the first one. An odd trailing byte is half a
	// unit and doesn't spoil the text before it, while a mark followed by a single byte loads
	// nothing and prints nothing.
	const Case kCases[] = {
		{"UTF-8", TokenFile(pairs), true, ""},
		{"UTF-8 with mark", "\xEF\xBB\xBF" + TokenFile(pairs), true, ""},
		{"UTF-16LE", Utf16File(u"\"lang\" { \"Language\" \"x\" \"Tokens\" { \"K\" \"caf\u00E9\" \"Z\" \"last\" } }"),
		 true, ""},
		{"UTF-16LE, odd length", Utf16File(u"lang{Language x Tokens{K \"caf\u00E9\" Z last}}") + "}", true, ""},
		{"UTF-32LE", std::string("\xFF\xFE\0\0", 4) + "lang", false,
		 "Localize_AddToDict( resource/tzone_english.txt ): couldn't parse file. UTF-32 little endian isn't supported\n"},
		{"UTF-16BE", "\xFE\xFF" + TokenFile(pairs), false,
		 "Localize_AddToDict( resource/tzone_english.txt ): couldn't parse file. UTF-16/UTF-32 big endian isn't "
		 "supported\n"},
		{"UTF-16LE mark and one byte", std::string("\xFF\xFE", 2) + "l", false, ""},
	};
	for (const Case& c : kCases)
	{
		SCOPED_TRACE(c.name);
		// Without this, K from an earlier case would still be found and a failed load would look
		// like a success.
		Localize_Shutdown();
		host.AddFile("resource/tzone_english.txt", c.content);
		host.ClearConsole();
		Localize_AddToDict("tzone", "english");
		// The whole console is compared, so a successful load must also be silent.
		EXPECT_EQ(host.Console(HostChannel::kConsole), c.message);
		EXPECT_EQ(Lookup("#K"), c.loaded ? "caf\xC3\xA9" : "#K");
		EXPECT_EQ(Lookup("#Z"), c.loaded ? "last" : "#Z");
	}
}

TEST_F(LocalizeTest, GrammarErrorsStopTheParse)
{
	struct Case
	{
		// An empty message means the parse ends silently, which happens once the token list has
		// been entered.
		std::string content;
		const char* message;
		bool firstAdded, secondAdded;
	};
	const std::string path = "Localize_AddToDict( resource/tzone_english.txt ): ";
	// Keywords match in any case but as whole words: "LANG" passes and fails only at the bracket,
	// while "Lang" is no substitute for "Language". Inside the list a closing brace ends the
	// reading even where a text is due, so in { "A" } "B" "b" neither key is added.
	const Case kCases[] = {
		{"\"language\" { }", "invalid header, got language", false, false},
		{"", "invalid header, got ", false, false},
		{"LANG [ ", "want {, got [", false, false},
		{"lang { Lang x", "want Language, got Lang", false, false},
		{"lang { language x Token {", "want Tokens, got Token", false, false},
		{"lang { language x tokens ( ", "want { after Tokens, got (", false, false},
		{"lang { language x tokens { \"A\" \"a\" \"B\" \"b\" } }", "", true, true},
		// A text that is the file's last token is not added, the pair before it is.
		{"lang { language x tokens { \"A\" \"a\" \"B\" \"b\"", "", true, false},
		{"lang { language x tokens { \"A\" \"a\"", "", false, false},
		{"lang { language x tokens { \"A\" } \"B\" \"b\" }", "", false, false},
		{"lang { language x tokens { \"A\" \"a\" } \"B\" \"b\" }", "", true, false},
	};
	for (const Case& c : kCases)
	{
		SCOPED_TRACE(c.content);
		Localize_Shutdown();
		host.AddFile("resource/tzone_english.txt", c.content);
		host.ClearConsole();
		Localize_AddToDict("tzone", "english");
		// The grammar messages have no newline at their end, unlike those about the byte order
		// mark, and the exact comparison holds them to that.
		EXPECT_EQ(host.Console(HostChannel::kConsole), *c.message ? path + c.message : "");
		EXPECT_EQ(Lookup("A"), c.firstAdded ? "a" : "A");
		EXPECT_EQ(Lookup("B"), c.secondAdded ? "b" : "B");
	}
}

// The rule about a final text holds after conversion from UTF-16 too. Each Cyrillic unit becomes
// two UTF-8 bytes, so U+0415 is read back as D0 95.
TEST_F(LocalizeTest, Utf16FileWithTheLastTextAsFinalTokenAddsOnlyTheFirstPair)
{
	host.AddFile("resource/tzone_english.txt",
				 Utf16File(u"lang { Language x Tokens { \"One\" \"\u0415\u0434\" \"Two\" \"\u0414\u0432\""));
	Localize_AddToDict("tzone", "english");
	EXPECT_EQ(Lookup("#One"), "\xD0\x95\xD0\xB4");
	EXPECT_EQ(Lookup("#Two"), "#Two");
}

TEST_F(LocalizeTest, Utf16ConversionStopsWhereTheFileSizedBufferIsFull)
{
	// 1000 bytes: the mark and 499 units. The header and the first pair are
	// ASCII; the second text is CJK, three UTF-8 bytes a unit, so the converted
	// text outgrows the 1001-byte buffer inside it and the pairs after it are lost.
	std::u16string text = u"lang{Language x Tokens{a \"first\" b \"";
	// The closing part is kept apart so that its 18 units can be reserved while the filler is
	// sized.
	const std::u16string tail = u"\" c \"late\" d \"x\"}}";
	// The opening takes 36 units and the tail 18, which leaves 499 - 36 - 18 = 445 filler units.
	// At three bytes each they need 1335 bytes, more than the whole buffer.
	while (text.size() + tail.size() < 499)
		text.push_back(u'\u4E00');
	text += tail;
	// Two bytes of mark and 499 units of two bytes give exactly 1000. The size matters because the
	// conversion buffer follows from it.
	ASSERT_EQ(Utf16File(text).size(), 1000u);
	host.AddFile("resource/tzone_english.txt", Utf16File(text));
	Localize_AddToDict("tzone", "english");
	EXPECT_EQ(Lookup("a"), "first");
	// The cut leaves b's text as the last token, and such a text isn't added.
	EXPECT_EQ(Lookup("b"), "b");
	EXPECT_EQ(Lookup("c"), "c");

	// The same length in ASCII fits whole.
	std::u16string ascii = u"lang{Language x Tokens{a \"first\" b \"";
	while (ascii.size() + tail.size() < 499)
		ascii.push_back(u'q');
	ascii += tail;
	Localize_Shutdown();
	host.AddFile("resource/tzone_english.txt", Utf16File(ascii));
	Localize_AddToDict("tzone", "english");
	// The 36 is the length of the opening literal, so it must change along with that literal. The
	// expected run is again 445 letters.
	EXPECT_EQ(Lookup("b"), std::string(499 - tail.size() - 36, 'q'));
	EXPECT_EQ(Lookup("c"), "late");
}

// A name that is too long is given up before the engine is asked for a file, though the message is
// the usual one for a file that can't be opened.
TEST_F(LocalizeTest, LongNamesAreNotOpenedAndPathNamesAreRefused)
{
	const std::string longName(60, 'x');
	Localize_AddToDict(longName.c_str(), "english");
	EXPECT_TRUE(host.Calls("LoadFile").empty());
	EXPECT_NE(host.Console(HostChannel::kConsole).find("couldn't open file"), std::string::npos);

	host.ClearConsole();
	// The dots and slashes would lead out of the resource directory. The language is refused
	// before a path is built from it, and the English texts load all the same.
	host.SetCvar("ui_language", "../../config");
	Localize_Init();
	EXPECT_EQ(LoadedPaths(), (Paths{"resource/basis_english.txt", "resource/tacops_english.txt",
									"resource/tzone_english.txt"}));
	EXPECT_NE(host.Console(HostChannel::kConsole)
				  .find("Localize_LoadLanguage( ../../config ): only letters, digits, '_' and '-' may name a language\n"),
			  std::string::npos);
}

// A key repeated within one file keeps its last text, and keys differ by case. Three pairs
// therefore leave two entries.
TEST_F(LocalizeTest, AddStringReplacesTextsKeyByKey)
{
	host.AddFile("resource/tzone_english.txt", TokenFile("\"K\" \"first\"\n\"K\" \"second\"\n\"k\" \"lower\"\n"));
	Localize_AddToDict("tzone", "english");
	EXPECT_EQ(Lookup("K"), "second");
	EXPECT_EQ(Lookup("k"), "lower");
	EXPECT_EQ(g_LocalizeDict.Count(), 2);
	Localize_AddString("K", "third");
	EXPECT_EQ(Lookup("#K"), "third");
	// A null key or a null text adds nothing, which the unchanged count confirms.
	Localize_AddString(nullptr, "x");
	Localize_AddString("x", nullptr);
	EXPECT_EQ(g_LocalizeDict.Count(), 2);
}

// A lookup takes off at most one leading hash and one trailing newline or carriage return, then
// compares exactly. "#Key\n\n" is reduced to "Key\n", which isn't a key, so the original text
// comes back whole.
TEST_F(LocalizeTest, LookupCutsOneNewlineAndOneHash)
{
	Localize_AddString("Key", "Text");
	// Adding keeps the hash as part of the key, so only a lookup with two hashes finds it.
	Localize_AddString("#Hashed", "Two");
	struct Case
	{
		const char* text;
		const char* expected;
	};
	const Case kCases[] = {
		{"#Key\n", "Text"}, {"#Key\r", "Text"}, {"Key", "Text"},     {"#Key\n\n", "#Key\n\n"},
		{"##Hashed", "Two"}, {"#Missing", "#Missing"}, {"#key", "#key"}, {"", ""},
	};
	for (const Case& c : kCases)
		EXPECT_EQ(Lookup(c.text), c.expected) << c.text;
	EXPECT_EQ(Localize_Lookup(nullptr), nullptr);
	const char* missing = "#Missing";
	// Compares addresses: a miss returns the caller's own pointer, so that result lives only as
	// long as the argument does.
	EXPECT_EQ(Localize_Lookup(missing), missing);

	// Too long for the lookup's copy: not found, even though a key matches its start.
	const std::string longKey(4095, 'k');
	Localize_AddString(longKey.c_str(), "long");
	EXPECT_EQ(Lookup(longKey.c_str()), "long");
	// The hash makes the text 4096 characters, one more than the lookup that has just succeeded.
	const std::string tooLong = "#" + longKey;
	EXPECT_EQ(Lookup(tooLong.c_str()), tooLong);
}

TEST_F(LocalizeTest, SubstituteFillsNumberedAndPlainPlaceholders)
{
	// The null third entry tells an argument that is counted but absent from one beyond the count.
	// Both fill in nothing.
	const char* args[] = {"A", "B", nullptr};
	struct Case
	{
		const char* templ;
		int size;
		int count;
		const char* expected;
	};
	// Numbered placeholders count from 1 and don't move the position of the plain ones, so the
	// plain one in "%s2 %s1 %s" still takes A. In "%s0" the zero isn't a number to the parser: the
	// plain placeholder gives A and the 0 stays. The size includes the terminator, so size 5
	// leaves "a lo".
	const Case kCases[] = {
		{"%s2 then %s1", 64, 2, "B then A"},
		{"%s2 %s1 %s", 64, 2, "B A A"},
		{"%s0", 64, 2, "A0"},
		{"%s %s %s", 64, 2, "A B "},
		{"%s %s %s", 64, 3, "A B "},
		{"%s3|%s9", 64, 3, "|"},
		{"x%s1y", 64, 0, "xy"},
		{"100%", 64, 2, "100%"},
		{"%d %", 64, 2, "%d %"},
		{"a long template", 5, 2, "a lo"},
		{"%s1%s1%s1", 3, 2, "AA"},
		{"", 64, 2, ""},
	};
	for (const Case& c : kCases)
	{
		char buffer[64];
		// Fills the buffer with a visible letter, so the text can match only if the call wrote its
		// own terminator.
		std::memset(buffer, '#', sizeof buffer);
		const int n = Localize_Substitute(buffer, c.size, c.templ, args, c.count);
		EXPECT_STREQ(buffer, c.expected) << c.templ;
		EXPECT_EQ(n, static_cast<int>(std::strlen(c.expected))) << c.templ;
	}
	char buffer[8] = "keep";
	// With size 0 there is no room even for a terminator, so the buffer keeps its text.
	EXPECT_EQ(Localize_Substitute(buffer, 0, "x", args, 2), 0);
	EXPECT_STREQ(buffer, "keep");
	EXPECT_EQ(Localize_Substitute(nullptr, 8, "x", args, 2), 0);
	// A null template still ends the buffer, so the caller gets an empty string and not old text.
	EXPECT_EQ(Localize_Substitute(buffer, 8, nullptr, args, 2), 0);
	EXPECT_STREQ(buffer, "");
	// Without an argument array both placeholders are empty whatever the count says, and just the
	// dash remains.
	EXPECT_EQ(Localize_Substitute(buffer, 8, "%s-%s1", nullptr, 2), 1);
	EXPECT_STREQ(buffer, "-");
}

// Shutdown leaves the dictionary usable: a key added afterwards is stored and found.
TEST_F(LocalizeTest, ShutdownEmptiesTheDictionary)
{
	Localize_AddString("A", "a");
	Localize_AddString("B", "b");
	Localize_Shutdown();
	EXPECT_EQ(g_LocalizeDict.Count(), 0);
	EXPECT_EQ(Lookup("A"), "A");
	Localize_AddString("A", "again");
	EXPECT_EQ(Lookup("A"), "again");
}
} // namespace
