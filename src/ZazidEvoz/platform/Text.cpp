/*
 * Text helpers over ICU for UTF-8 strings. Most functions decode the UTF-8 into an ICU UTF-16
 * string with fromUtf8, work on that, and encode the result back with toUtf8. Trimming, validity
 * checks and word splitting instead walk the UTF-8 bytes directly with ICU's U8 macros and copy
 * byte ranges of the input. The character-boundary functions share one grapheme break iterator per
 * thread. Accent stripping uses one transliterator built once and cloned per thread. When ICU
 * cannot supply a service, the functions fall back to the input unchanged or to plain case
 * folding.
 */
#include "Text.hpp"

#include "IcuText.hpp"

#include <algorithm>
#include <charconv>
#include <memory>
#include <mutex>
#include <unicode/brkiter.h>
#include <unicode/coll.h>
#include <unicode/normalizer2.h>
#include <unicode/translit.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/ustring.h>
#include <unicode/utf8.h>

namespace ZazidEvoz::text {
namespace {

using icuText::fromUtf8;
using icuText::toUtf8;

// Windows-1252's 0x80-0x9F row; 0 where the code page leaves a hole (those map to C1).
constexpr char16_t windows1252High[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                          0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                          0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                          0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Tab plus the Unicode space separators (category Zs); line feed and carriage return are not Zs,
// so they are not matched.
bool isHorizontalSpace(UChar32 c) {
    return c == '\t' || u_charType(c) == U_SPACE_SEPARATOR;
}
bool isWhiteSpace(UChar32 c) {
    return u_isUWhiteSpace(c);
}

// Trims from both ends one code point at a time; an invalid sequence stops trimming on that side,
// so malformed bytes stay. With isHorizontalSpace, "\t a \n" keeps "a \n", because the line feed
// at the end stops the backward walk.
template <typename Predicate> std::string trimmed(std::string_view text, Predicate isTrimmed) {
    int32_t length = static_cast<int32_t>(text.size());
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    int32_t start = 0;
    while (start < length) {
        int32_t next = start;
        UChar32 c;
        U8_NEXT(bytes, next, length, c);
        if (c < 0 || !isTrimmed(c))
            break;
        start = next;
    }
    int32_t end = length;
    while (end > start) {
        int32_t previous = end;
        UChar32 c;
        // The backward walk uses `start` as its lower bound, so it never re-enters the trimmed
        // front; a text made only of trimmed characters ends with end == start and comes out
        // empty.
        U8_PREV(bytes, start, previous, c);
        if (c < 0 || !isTrimmed(c))
            break;
        end = previous;
    }
    return std::string(text.substr(std::size_t(start), std::size_t(end - start)));
}

// Offsets (in UTF-16 units) of character boundaries, walked one by one.
template <typename Visitor> void forEachCharacterBoundary(const icu::UnicodeString& text, Visitor visit) {
    // Making an iterator takes a lock inside ICU that threads reading tags at once queue on;
    // an iterator is not safe for concurrent use, so each thread keeps its own.
    thread_local std::unique_ptr<icu::BreakIterator> iterator = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::BreakIterator> made(
            icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
        // On failure the thread gets a null iterator; a thread_local initialiser runs only once
        // per thread, so that thread never retries.
        return U_FAILURE(status) ? nullptr : std::move(made);
    }();
    // Without an iterator nothing is visited: characterCount then returns 0 and characterPrefix
    // and bytePrefixOnCharacterBoundary return an empty string.
    if (!iterator)
        return;
    iterator->setText(text);
    // After first() sits at offset 0, each next() is the end of one character, so the visitor gets
    // one call per character; an empty text gets none.
    iterator->first();
    for (int32_t boundary = iterator->next(); boundary != icu::BreakIterator::DONE;
         boundary = iterator->next())
        if (!visit(boundary))
            return;
}

// A collator for the user's locale that ignores case but not diacritics; null when ICU has none.
std::unique_ptr<icu::Collator> caseInsensitiveCollator() {
    UErrorCode status = U_ZERO_ERROR;
    // The C locale maps to en_US_POSIX, whose collation orders by code point; use the root
    // collation there so "abc" and "ABC" still compare equal.
    icu::Locale locale = icu::Locale::getDefault();
    if (std::string_view(locale.getName()) == "en_US_POSIX")
        locale = icu::Locale::getRoot();
    std::unique_ptr<icu::Collator> collator(icu::Collator::createInstance(locale, status));
    if (U_FAILURE(status) || !collator)
        return nullptr;
    // Secondary strength weighs base letters and accents but not case, so "a" equals "A" while "a"
    // and "á" differ.
    collator->setStrength(icu::Collator::SECONDARY);
    return collator;
}

} // namespace

// Empty input counts as valid; U8_NEXT yields a negative code point for any ill-formed or
// truncated sequence.
bool isValidUtf8(std::string_view bytes) {
    int32_t length = static_cast<int32_t>(bytes.size());
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
    for (int32_t offset = 0; offset < length;) {
        UChar32 c;
        U8_NEXT(data, offset, length, c);
        if (c < 0)
            return false;
    }
    return true;
}

// Valid UTF-8 is returned unchanged. Otherwise the whole input is read as one byte per character,
// so every multi-byte sequence in it turns into several characters. Bytes below 0x80 and from 0xA0
// up keep their own value, as in Latin-1 (0xE9 becomes U+00E9). Bytes from 0x80 to 0x9F go through
// the table when its entry is non-zero and otherwise stay as C1 code points.
std::string decodeLegacyText(std::string_view bytes) {
    if (isValidUtf8(bytes))
        return std::string(bytes);
    icu::UnicodeString decoded;
    for (unsigned char byte : bytes) {
        char16_t unit = byte;
        if (byte >= 0x80 && byte <= 0x9F && windows1252High[byte - 0x80] != 0)
            unit = windows1252High[byte - 0x80];
        decoded.append(unit);
    }
    return toUtf8(decoded);
}

std::string sanitizedUtf8(std::string_view bytes) {
    return toUtf8(fromUtf8(bytes));
}

// If ICU cannot provide the normaliser or normalising fails, the input comes back unchanged rather
// than empty.
std::string toNFC(std::string_view text) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* normalizer = icu::Normalizer2::getNFCInstance(status);
    if (U_FAILURE(status))
        return std::string(text);
    icu::UnicodeString normalized = normalizer->normalize(fromUtf8(text), status);
    return U_FAILURE(status) ? std::string(text) : toUtf8(normalized);
}

std::string lowercased(std::string_view text) {
    // The root locale applies ICU's default case mapping, with no language-specific rules.
    return toUtf8(fromUtf8(text).toLower(icu::Locale::getRoot()));
}
std::string uppercased(std::string_view text) {
    return toUtf8(fromUtf8(text).toUpper(icu::Locale::getRoot()));
}

std::string trimmedHorizontalWhitespace(std::string_view text) {
    return trimmed(text, isHorizontalSpace);
}
std::string trimmedWhitespace(std::string_view text) {
    return trimmed(text, isWhiteSpace);
}
std::string trimmedBlanksAndTabs(std::string_view text) {
    return trimmed(text, [](UChar32 c) { return c == ' ' || c == '\t'; });
}

bool equalAfterNFC(std::string_view a, std::string_view b) {
    // The byte comparison comes first, so identical texts skip both normalisations.
    return a == b || toNFC(a) == toNFC(b);
}

std::size_t characterCount(std::string_view text) {
    std::size_t count = 0;
    // One count per grapheme: "e" followed by a combining acute is two code points but one
    // character.
    forEachCharacterBoundary(fromUtf8(text), [&](int32_t) {
        ++count;
        return true;
    });
    return count;
}

std::string characterPrefix(std::string_view text, std::size_t count) {
    icu::UnicodeString unicode = fromUtf8(text);
    int32_t end = 0;
    std::size_t seen = 0;
    // The walk stops once `count` characters are taken, and `end` is the UTF-16 offset after the
    // last one. A count of 0 gives "", and a count past the end gives the whole text.
    forEachCharacterBoundary(unicode, [&](int32_t boundary) {
        if (seen == count)
            return false;
        ++seen;
        end = boundary;
        return true;
    });
    return toUtf8(unicode.tempSubString(0, end));
}

std::string bytePrefixOnCharacterBoundary(std::string_view text, std::size_t maxBytes) {
    // A text that already fits is returned byte for byte, even if it is not valid UTF-8; longer
    // texts are decoded and re-encoded, so the bytes counted are those of the re-encoded text.
    if (text.size() <= maxBytes)
        return std::string(text);
    icu::UnicodeString unicode = fromUtf8(text);
    // Walk the characters, adding up their UTF-8 sizes, so a long text costs linear time.
    int32_t end = 0;
    std::size_t bytes = 0;
    forEachCharacterBoundary(unicode, [&](int32_t boundary) {
        // Each character's UTF-8 size is measured on its own. For "aé" with maxBytes 2, "a" costs
        // 1 and "é" would bring the total to 3, so the result is "a". A first character longer
        // than maxBytes gives "".
        std::size_t characterBytes = toUtf8(unicode.tempSubString(end, boundary - end)).size();
        if (bytes + characterBytes > maxBytes)
            return false;
        bytes += characterBytes;
        end = boundary;
        return true;
    });
    return toUtf8(unicode.tempSubString(0, end));
}

std::string oneLineText(std::string_view text, std::size_t maxBytes) {
    // The cut happens before filtering, and filtering only drops bytes or replaces them with one
    // blank, so the result never grows past maxBytes.
    std::string cut = bytePrefixOnCharacterBoundary(text, maxBytes);
    std::string line;
    line.reserve(cut.size());
    for (std::size_t i = 0; i < cut.size(); ++i) {
        auto c = static_cast<unsigned char>(cut[i]);
        // A C1 control (U+0080 to U+009F) is encoded in UTF-8 as 0xC2 followed by a byte from 0x80
        // to 0x9F.
        bool c1 = c == 0xC2 && i + 1 < cut.size() && static_cast<unsigned char>(cut[i + 1]) >= 0x80 &&
                  static_cast<unsigned char>(cut[i + 1]) <= 0x9F;
        // U+2028 and U+2029, the line and paragraph separators, break a line where they stand.
        const std::string_view next = std::string_view(cut).substr(i, 3);
        if (next == "\u2028" || next == "\u2029") {
            line += ' ';
            // U+2028 and U+2029 take three bytes each; this step plus the loop's ++i skips all
            // three.
            i += 2;
            continue;
        }
        // Lead and continuation bytes of other multi-byte characters are all at least 0x80, so
        // such characters are copied byte by byte, unchanged.
        if (c >= 0x20 && c != 0x7F && !c1) {
            line += cut[i];
            continue;
        }
        // For a C1 control the second byte is the code point itself, and it is skipped here. Tab
        // through carriage return and NEL (0x85) become one blank each, and all other controls are
        // dropped: "a\tb\x01c" becomes "a bc".
        char32_t control = c1 ? static_cast<unsigned char>(cut[++i]) : c;
        bool separates = (control >= 0x09 && control <= 0x0D) || control == 0x85;
        if (separates)
            line += ' ';
    }
    return line;
}

std::vector<std::string> alphanumericWords(std::string_view text) {
    std::vector<std::string> words;
    std::string word;
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    auto length = static_cast<int32_t>(text.size());
    for (int32_t offset = 0; offset < length;) {
        int32_t start = offset;
        UChar32 c;
        U8_NEXT(bytes, offset, length, c);
        if (c >= 0 && (U_GET_GC_MASK(c) & (U_GC_L_MASK | U_GC_M_MASK | U_GC_N_MASK)) != 0) {
            // Words are slices of the input bytes, so they are never re-encoded.
            word.append(text.substr(std::size_t(start), std::size_t(offset - start)));
        } else if (!word.empty()) {
            words.push_back(std::move(word));
            // The string is cleared after the move because a moved-from string's contents are
            // unspecified.
            word.clear();
        }
    }
    if (!word.empty())
        words.push_back(std::move(word));
    return words;
}

std::string foldedCaseAndDiacritics(std::string_view text) {
    // ASCII has no marks to strip and folds to lower case: the common case, without ICU.
    if (std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
        std::string folded(text);
        for (char& c : folded)
            if (c >= 'A' && c <= 'Z')
                c = char(c - 'A' + 'a');
        return folded;
    }
    static std::once_flag once;
    static std::unique_ptr<icu::Transliterator> stripMarks;
    // call_once builds the transliterator once for all threads; if that fails it stays null and
    // only case folding applies, so diacritics are kept.
    std::call_once(once, [] {
        UErrorCode status = U_ZERO_ERROR;
        // Decomposing, removing nonspacing marks and recomposing turns "É" into "E + U+0301", then
        // "E"; the foldCase below then gives "e".
        stripMarks.reset(icu::Transliterator::createInstance("NFD; [:Nonspacing Mark:] Remove; NFC",
                                                             UTRANS_FORWARD, status));
        if (U_FAILURE(status))
            stripMarks.reset();
    });
    icu::UnicodeString unicode = fromUtf8(text);
    if (stripMarks) {
        // A transliterator is not safe for concurrent use; each thread keeps its own copy.
        thread_local std::unique_ptr<icu::Transliterator> local(stripMarks->clone());
        local->transliterate(unicode);
    }
    unicode.foldCase();
    return toUtf8(unicode);
}

bool equalsCaseInsensitive(std::string_view a, std::string_view b) {
    if (a == b)
        return true;
    // Folding comes before NFC on both sides, so composed and decomposed forms of the same folded
    // text compare equal.
    return toNFC(toUtf8(fromUtf8(a).foldCase())) == toNFC(toUtf8(fromUtf8(b).foldCase()));
}

int compareLocalizedCaseInsensitive(std::string_view a, std::string_view b) {
    UErrorCode status = U_ZERO_ERROR;
    // A new collator is made on every call. For many comparisons, localizedCaseInsensitiveSortKeys
    // makes one collator for all texts.
    std::unique_ptr<icu::Collator> collator = caseInsensitiveCollator();
    if (!collator) {
        // Without a collator the texts are compared as folded UTF-8 bytes, which is code point
        // order rather than the locale's order.
        std::string left = toUtf8(fromUtf8(a).foldCase()), right = toUtf8(fromUtf8(b).foldCase());
        return left < right ? -1 : left > right ? 1 : 0;
    }
    UCollationResult result = collator->compareUTF8(icu::StringPiece(a.data(), int32_t(a.size())),
                                                    icu::StringPiece(b.data(), int32_t(b.size())), status);
    return result == UCOL_LESS ? -1 : result == UCOL_GREATER ? 1 : 0;
}

std::vector<std::string> localizedCaseInsensitiveSortKeys(const std::vector<std::string_view>& texts) {
    std::unique_ptr<icu::Collator> collator = caseInsensitiveCollator();
    std::vector<std::string> keys;
    keys.reserve(texts.size());
    for (std::string_view text : texts) {
        icu::UnicodeString unicode = fromUtf8(text);
        if (!collator) {
            // Without a collator the key is the folded text, which orders the same way as the
            // fallback in compareLocalizedCaseInsensitive.
            keys.push_back(toUtf8(unicode.foldCase()));
            continue;
        }
        // The first attempt uses a 64-byte buffer. getSortKey returns the full length the key
        // needs, including its terminating NUL, so a longer key is produced on a second call into
        // a buffer of exactly that size.
        std::string key(64, '\0');
        int32_t length =
            collator->getSortKey(unicode, reinterpret_cast<uint8_t*>(key.data()), int32_t(key.size()));
        if (length > int32_t(key.size())) {
            key.resize(std::size_t(length));
            length = collator->getSortKey(unicode, reinterpret_cast<uint8_t*>(key.data()), length);
        }
        // The key ends with a NUL byte that carries no order.
        key.resize(length > 0 ? std::size_t(length - 1) : 0);
        keys.push_back(std::move(key));
    }
    return keys;
}

// An empty part matches nothing. Both sides use ICU's locale-free case folding and are compared as
// UTF-16 units, with no collator and no normalisation.
bool containsLocalizedCaseInsensitive(std::string_view text, std::string_view part) {
    if (part.empty())
        return false;
    icu::UnicodeString haystack = fromUtf8(text).foldCase();
    icu::UnicodeString needle = fromUtf8(part).foldCase();
    return haystack.indexOf(needle) >= 0;
}

std::optional<std::int64_t> wholeDecimal(std::string_view text) {
    // from_chars accepts a leading "-" but not "+", so a "+" is removed here. "+-5" is refused,
    // because from_chars would otherwise read it as -5.
    if (text.starts_with('+')) {
        text.remove_prefix(1);
        if (text.starts_with('-'))
            return std::nullopt;
    }
    std::int64_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The end check rejects trailing text such as "12a". Empty text, leading blanks and values
    // outside the int64 range all make from_chars fail, and each gives nothing.
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

namespace {
char asciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}
} // namespace

bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b) {
    // With equal sizes, the prefix test covers every byte.
    return a.size() == b.size() && startsWithIgnoringAsciiCase(a, b);
}

bool startsWithIgnoringAsciiCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (asciiLower(text[i]) != asciiLower(prefix[i]))
            return false;
    return true;
}

} // namespace ZazidEvoz::text
