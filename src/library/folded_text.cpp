#include "library/folded_text.h"

#include <string_view>

namespace {

constexpr std::size_t filterBits = 16 * 64;

std::size_t pairBit(unsigned char first, unsigned char second)
{
    return (first * 31u + second) % filterBits;
}

} // namespace

FoldedText::FoldedText(const QString& text) : bytes_(text.toCaseFolded().toUtf8())
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(bytes_.constData());
    for (qsizetype i = 0; i + 1 < bytes_.size(); ++i) {
        const std::size_t bit = pairBit(bytes[i], bytes[i + 1]);
        pairs_[bit / 64] |= std::uint64_t(1) << (bit % 64);
    }
}

bool FoldedText::contains(const FoldedText& needle) const
{
    for (std::size_t i = 0; i < pairs_.size(); ++i) {
        if ((needle.pairs_[i] & pairs_[i]) != needle.pairs_[i])
            return false;
    }
    // UTF-8 never matches part of a character, so a byte match is a character match.
    const std::string_view haystack(bytes_.constData(), std::size_t(bytes_.size()));
    return haystack.find(std::string_view(needle.bytes_.constData(), std::size_t(needle.bytes_.size())))
           != std::string_view::npos;
}
