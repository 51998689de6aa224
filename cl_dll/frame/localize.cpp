// Localisation dictionary and token-file loader. Files come from the engine's
// LoadFile and are split with its ParseToken; UTF-16 files are converted to
// UTF-8 first, into a buffer of the file's length + 1 bytes.
#include "localize.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine_api.h"
#include "module_globals.h"
#include "str_util.h"
#include "unicode.h"

CUtlHashDict g_LocalizeDict CL_INIT_ORDER(kInitOrderLocalizeDict);

namespace
{
constexpr int kTokenSize = 4096;
constexpr int kPathSize = 64;
// Lookups copy the text to cut its newline and '#'; no key is longer than a token.
constexpr int kLookupSize = kTokenSize;

char* TextAt(int index) { return reinterpret_cast<char*>(g_LocalizeDict.Value(index)); }

void FreeEntries()
{
	for (int i = 0; i < g_LocalizeDict.IndexLimit(); ++i)
	{
		if (!g_LocalizeDict.HasIndex(i))
			continue;
		std::free(const_cast<char*>(g_LocalizeDict.Key(i)));
		std::free(TextAt(i));
	}
	g_LocalizeDict.RemoveAll();
}

// The language ends up in a file path: only a plain name may name a file.
bool IsPlainName(const char* name)
{
	for (const char* p = name; *p; ++p)
	{
		const char c = *p;
		const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
		if (!ok)
			return false;
	}
	return *name != '\0';
}

// Walks the grammar over UTF-8 text, adding every complete pair.
void ParseTokenFile(const char* path, char* data)
{
	char first[kTokenSize];
	char second[kTokenSize];
	char value[kTokenSize];
	data = g_Engine.ParseToken(data, first);
	if (Str_CompareNoCase(first, "lang") != 0)
	{
		g_Engine.ConsolePrintf("Localize_AddToDict( %s ): invalid header, got %s", path, first);
		return;
	}
	data = g_Engine.ParseToken(data, first);
	if (std::strcmp(first, "{") != 0)
	{
		g_Engine.ConsolePrintf("Localize_AddToDict( %s ): want {, got %s", path, first);
		return;
	}
	data = g_Engine.ParseToken(data, first);
	if (Str_CompareNoCase(first, "Language") != 0)
	{
		g_Engine.ConsolePrintf("Localize_AddToDict( %s ): want Language, got %s", path, first);
		return;
	}
	data = g_Engine.ParseToken(data, first);
	data = g_Engine.ParseToken(data, first);
	if (Str_CompareNoCase(first, "Tokens") != 0)
	{
		g_Engine.ConsolePrintf("Localize_AddToDict( %s ): want Tokens, got %s", path, first);
		return;
	}
	data = g_Engine.ParseToken(data, first);
	if (std::strcmp(first, "{") != 0)
	{
		g_Engine.ConsolePrintf("Localize_AddToDict( %s ): want { after Tokens, got %s", path, first);
		return;
	}
	char* key = first;
	char* next = second;
	data = g_Engine.ParseToken(data, key);
	while (data && std::strcmp(key, "}") != 0)
	{
		data = g_Engine.ParseToken(data, value);
		if (!data || std::strcmp(value, "}") == 0)
			break;
		// A text that is the file's last token is not taken: the file was cut.
		data = g_Engine.ParseToken(data, next);
		if (!data)
			break;
		Localize_AddString(key, value);
		char* swap = key;
		key = next;
		next = swap;
	}
}

// A malloc'd UTF-8 copy of a UTF-16LE body of `bytes` bytes, sized as the file
// plus one; null when the heap refuses or the file is over the layer's limit.
char* ConvertUtf16(const char* body, int bytes, int fileLength)
{
	if (fileLength >= kUtlMaxBytes)
		return nullptr;
	const int units = bytes / 2;
	char16_t* wide = static_cast<char16_t*>(std::malloc((static_cast<size_t>(units) + 1) * sizeof(char16_t)));
	char* utf8 = static_cast<char*>(std::malloc(static_cast<size_t>(fileLength) + 1));
	if (!wide || !utf8)
	{
		std::free(wide);
		std::free(utf8);
		return nullptr;
	}
	// Copied out so that the conversion sees exactly the file's units and a terminator.
	std::memcpy(wide, body, static_cast<size_t>(units) * sizeof(char16_t));
	wide[units] = 0;
	Unicode_Utf16ToUtf8(wide, utf8, fileLength + 1, 0);
	std::free(wide);
	return utf8;
}
} // namespace

void Localize_AddString(const char* key, const char* value)
{
	if (!key || !value)
		return;
	char* text = Str_DuplicateN(value, -1);
	char* keyCopy = Str_DuplicateN(key, -1);
	int existing = -1;
	const int index = text && keyCopy ? g_LocalizeDict.Insert(keyCopy, &existing, false) : -1;
	if (index >= 0)
	{
		g_LocalizeDict.SetValue(index, reinterpret_cast<intptr_t>(text));
		return;
	}
	std::free(keyCopy);
	if (existing >= 0)
	{
		std::free(TextAt(existing));
		g_LocalizeDict.SetValue(existing, reinterpret_cast<intptr_t>(text));
		return;
	}
	std::free(text);
	g_Engine.ConsolePrintf("Localize_AddString( %s ): out of memory, string not added\n", key);
}

void Localize_AddToDict(const char* directory, const char* language)
{
	char path[kPathSize];
	const int wanted = std::snprintf(path, sizeof path, "resource/%s_%s.txt", directory, language);
	int length = 0;
	// A cut path could name some other file, so it is not opened.
	char* file = wanted >= 0 && wanted < kPathSize ? g_Engine.LoadFile(path, 5, &length) : nullptr;
	if (!file)
	{
		g_Engine.ConsolePrintf("Localize_AddToDict( %s ): couldn't open file. Some strings will not be localized!.\n",
							   path);
		return;
	}
	const unsigned char* b = reinterpret_cast<const unsigned char*>(file);
	char* text = file;
	char* converted = nullptr;
	bool parse = true;
	if (length >= 2 && b[0] == 0xFF && b[1] == 0xFE)
	{
		if (length >= 4 && b[2] == 0 && b[3] == 0)
		{
			g_Engine.ConsolePrintf(
				"Localize_AddToDict( %s ): couldn't parse file. UTF-32 little endian isn't supported\n", path);
			parse = false;
		}
		else if (length < 4)
			parse = false;
		else
		{
			converted = ConvertUtf16(file + 2, length - 2, length);
			if (!converted)
			{
				g_Engine.ConsolePrintf("Localize_AddToDict( %s ): out of memory, file skipped\n", path);
				parse = false;
			}
			text = converted;
		}
	}
	else if (length >= 2 && b[0] == 0xFE && b[1] == 0xFF)
	{
		g_Engine.ConsolePrintf("Localize_AddToDict( %s ): couldn't parse file. UTF-16/UTF-32 big endian isn't supported\n",
							   path);
		parse = false;
	}
	else if (length >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF)
		text = file + 3;
	if (parse)
		ParseTokenFile(path, text);
	g_Engine.FreeFile(file);
	std::free(converted);
}

void Localize_LoadLanguage(const char* language)
{
	if (!language || !IsPlainName(language))
	{
		g_Engine.ConsolePrintf("Localize_LoadLanguage( %s ): only letters, digits, '_' and '-' may name a language\n",
							   language ? language : "");
		return;
	}
	const char* directory = g_Engine.GetGameDirectory();
	if (!directory)
		directory = "";
	if (std::strcmp(directory, "basis") != 0)
		Localize_AddToDict("basis", language);
	if (std::strcmp(directory, "tzone") == 0)
		Localize_AddToDict("tacops", language);
	Localize_AddToDict(directory, language);
}

void Localize_Init()
{
	g_Engine.ClientCommand("exec frontmenu.cfg\n");
	FreeEntries();
	Localize_LoadLanguage("english");
	const char* language = g_Engine.GetCvarString("ui_language");
	if (language && *language && std::strcmp(language, "english") != 0)
		Localize_LoadLanguage(language);
}

const char* Localize_Lookup(const char* text)
{
	if (!text)
		return nullptr;
	char copy[kLookupSize];
	const size_t length = std::strlen(text);
	// Too long to be a key: not found rather than matched on a cut copy.
	if (length >= sizeof copy)
		return text;
	std::memcpy(copy, text, length + 1);
	if (length > 0 && (copy[length - 1] == '\n' || copy[length - 1] == '\r'))
		copy[length - 1] = '\0';
	const char* key = copy[0] == '#' ? copy + 1 : copy;
	const int index = g_LocalizeDict.Find(key);
	return index >= 0 ? TextAt(index) : text;
}

int Localize_Substitute(char* buffer, int size, const char* templ, const char* const* args, int count)
{
	if (!buffer || size <= 0)
		return 0;
	if (!templ)
	{
		buffer[0] = '\0';
		return 0;
	}
	const int limit = size - 1;
	int written = 0;
	int plain = 0;
	auto insert = [&](const char* arg) {
		for (; arg && *arg && written < limit; ++arg)
			buffer[written++] = *arg;
	};
	const char* p = templ;
	while (*p && written < limit)
	{
		if (p[0] == '%' && p[1] == 's')
		{
			if (p[2] >= '1' && p[2] <= '9')
			{
				const int n = p[2] - '0';
				if (args && n <= count)
					insert(args[n - 1]);
				p += 3;
			}
			else
			{
				if (args && plain < count)
					insert(args[plain]);
				++plain;
				p += 2;
			}
			continue;
		}
		buffer[written++] = *p++;
	}
	buffer[written] = '\0';
	return written;
}

void Localize_Shutdown() { FreeEntries(); }
