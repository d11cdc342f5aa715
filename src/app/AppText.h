// The program's own texts in the user's language. Every text is written once, in Japanese, where
// it is used, marked with Tr (or UiText below src/app); under a language other than Japanese it
// is looked up in the English catalogue built with the program (po/en.po), and a text the
// catalogue lacks stays Japanese. The toolkit's own texts follow the user's language through
// its own catalogue. The language is the process's, as the toolkit's translations are.
#pragma once

#include <wx/string.h>

#include <string>
#include <string_view>

namespace AppText
{

enum class Language { japanese, english };

// The language asked for by these environment values (null for unset): Japanese for a
// Japanese locale, English for any other. The locale is the first set of LC_ALL,
// LC_MESSAGES and LANG; LANGUAGE, a list of languages in order of preference, is honoured
// unless the locale is "C" or "POSIX", its first Japanese or English entry choosing.
Language LanguageFor(const char* language, const char* lcAll, const char* lcMessages,
                     const char* lang);
// The language the environment asks for.
Language UserLanguage();

// Shows the program's texts in language from now on, and sets up the toolkit's own
// translations for the user's language. False when English was asked for and its catalogue
// could not be read (the texts then stay Japanese).
bool Use(Language language);
Language InUse();
// The English catalogue's file, where the program finds it; empty when it is nowhere.
std::string CatalogueFile();

// text (Japanese, UTF-8) in the language in use.
wxString Tr(std::string_view text);
// A text the pane offers in a list: as Tr, spaces around it kept (" X軸 "), and a number
// followed by a unit has its unit translated (" 70％").
wxString TrOption(std::string_view text);

} // namespace AppText

// The markers the catalogue's extraction looks for.
using AppText::Tr;
using AppText::TrOption;
