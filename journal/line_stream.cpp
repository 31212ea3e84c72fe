/*
 * Reads one journal line from a raw stream buffer without holding it whole. LineFilter sits
 * between the raw buffer and the JSON parser. Each byte it pulls first passes through a 20-byte
 * ring that holds the checksum tail out of the running CRC, then through a small state machine
 * over JSON strings. The machine swaps each "hex" value for a "#n" placeholder while decoding its
 * digits into taken, and blanks each "readable" text, so the parser sees only the small rest.
 * readLine lets the parser pull what it wants, drains the rest of the line, then checks the
 * checksum, the hex and the JSON, in that order.
 */
#include "journal/line_stream.h"

#include "journal/crc32.h"
#include "journal/hex.h"
#include "journal/value_json.h"

#include <array>
#include <cstdio>
#include <streambuf>

namespace cc::journal {
namespace {

constexpr std::string_view kChecksumStart = ",\"crc32\":\"";
// Ten bytes of ,"crc32":" plus eight digits plus the closing quote and brace: the 20 bytes at the
// end of every line that are held out of the CRC.
constexpr std::size_t kChecksumSize = kChecksumStart.size() + 8 + 2; // digits, then "}
// Without keepValues a value is kept up to this size: enough for a double
// and a short text, so that the line is checked whole all the same.
constexpr std::size_t kSmallValue = 4096;

// The line as the parser gets it: "hex":"#3" for the fourth value taken
// out, "readable":"" for every readable text.
class LineFilter : public std::streambuf {
public:
    LineFilter(std::streambuf& raw, LineRead& read, bool keep, const std::vector<std::size_t>* sizes)
        : raw_(raw),
          read_(read),
          keep_(keep),
          sizes_(sizes)
    {
    }

    // The decoded "hex" values in line order, where placeholder "#n" is index n. Without keep, a
    // value longer than kSmallValue is left empty.
    std::vector<std::string> taken;
    // Set by a non-hex character or an odd digit count in any "hex" value; readLine raises on it
    // only after the checksum holds.
    bool badHex = false;

    // The rest of the line, for its checksum and the next line's start.
    void drain()
    {
        // While draining, emit drops every byte, so stepping only feeds the checksum and moves the
        // raw buffer past the '\n', whatever the parser left unread.
        draining_ = true;
        while (!ended_)
            step();
    }

    // Empty when the checksum holds, otherwise why it does not.
    std::string checksumProblem()
    {
        // The line without its '\n' must hold the 20-byte tail and at least two bytes before it;
        // this also catches the empty read at the end of a stream. Past that length the ring is
        // full, and ringStart_ is its oldest byte.
        if (read_.bytes - (read_.complete ? 1 : 0) < kChecksumSize + 2)
            return "too short to be a record";
        std::string tail(kChecksumSize, '\0');
        for (std::size_t n = 0; n < kChecksumSize; ++n)
            tail[n] = ring_[(ringStart_ + n) % kChecksumSize];
        const std::string_view t = tail;
        const std::string_view digits = t.substr(kChecksumStart.size(), 8);
        bool hex = true;
        for (char c : digits)
            hex = hex && ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'));
        if (!t.starts_with(kChecksumStart) || !t.ends_with("\"}") || !hex)
            return "no checksum at its end";
        // The CRC covers the line with the checksum member cut out: every byte before the tail,
        // then the closing brace the tail ends in, so "}" is folded in last.
        flushCrc();
        char expected[16];
        std::snprintf(expected, sizeof expected, "%08x", static_cast<unsigned>(crc32("}", crc_)));
        return digits == expected ? std::string() : "its checksum does not match";
    }

protected:
    int_type underflow() override
    {
        out_.clear();
        // Fills up to kPiece bytes of filtered output; since hex digits are swallowed, many raw
        // bytes may pass for few output bytes.
        while (out_.size() < kPiece && !ended_)
            step();
        // Empty only once the line has ended, so the parser meets end of input at the '\n'.
        if (out_.empty())
            return traits_type::eof();
        setg(out_.data(), out_.data(), out_.data() + out_.size());
        return traits_type::to_int_type(out_[0]);
    }

private:
    static constexpr std::size_t kPiece = 64 * 1024;
    enum class State { Outside, InString, InHex, InReadable };

    void step()
    {
        const int_type got = raw_.sbumpc();
        if (traits_type::eq_int_type(got, traits_type::eof())) {
            ended_ = true;
            return;
        }
        read_.any = true;
        ++read_.bytes;
        const char c = traits_type::to_char_type(got);
        if (c == '\n') {
            // The '\n' is counted in bytes but goes neither into the CRC nor to the parser.
            read_.complete = true;
            ended_ = true;
            return;
        }
        checksum(c);
        filter(c);
    }

    // Every byte but the last kChecksumSize goes into the CRC, in pieces.
    void checksum(char c)
    {
        // The first 20 bytes only fill the ring. After that, each new byte pushes out the oldest,
        // which surely precedes the tail and so joins the CRC, batched in kPiece-sized pieces.
        if (ringSize_ < kChecksumSize) {
            ring_[(ringStart_ + ringSize_++) % kChecksumSize] = c;
            return;
        }
        crcPending_.push_back(ring_[ringStart_]);
        ring_[ringStart_] = c;
        ringStart_ = (ringStart_ + 1) % kChecksumSize;
        if (crcPending_.size() >= kPiece)
            flushCrc();
    }

    void flushCrc()
    {
        crc_ = crc32(crcPending_, crc_);
        crcPending_.clear();
    }

    void emit(char c)
    {
        if (!draining_)
            out_.push_back(c);
    }

    void emit(const std::string& s)
    {
        for (char c : s)
            emit(c);
    }

    void filter(char c)
    {
        switch (state_) {
        case State::Outside: outside(c); return;
        case State::InString:
            // Ordinary strings pass through; their first 16 raw characters (escapes included) are
            // kept so outside can tell a "hex" or "readable" key, and longer ones become a marker
            // matching neither.
            emit(c);
            if (escape_) {
                escape_ = false;
                lastString_ += c;
            } else if (c == '\\') {
                escape_ = true;
                lastString_ += c;
            } else if (c == '"') {
                state_ = State::Outside;
            } else {
                lastString_ += c;
            }
            if (lastString_.size() > 16)
                lastString_ = "(long)";
            return;
        case State::InHex: takeHex(c); return;
        case State::InReadable:
            // Escapes are tracked only so that a \" inside the text does not end it; just the
            // closing quote reaches the parser, which sees an empty string.
            if (escape_) {
                escape_ = false;
            } else if (c == '\\') {
                escape_ = true;
            } else if (c == '"') {
                emit(c);
                state_ = State::Outside;
                lastString_.clear();
            }
            return;
        }
    }

    void outside(char c)
    {
        emit(c);
        if (c == '"') {
            // A value is diverted only when its opening quote follows a colon, whitespace allowed,
            // right after the key "hex" or "readable"; any other character in between clears the
            // key.
            const bool divert = afterColon_ && (lastString_ == "hex" || lastString_ == "readable");
            afterColon_ = false;
            if (divert && lastString_ == "hex") {
                state_ = State::InHex;
                // The opening quote is already emitted; the parser then sees "#0", "#1", ...
                // numbered by the count of values taken so far.
                emit("#" + std::to_string(taken.size()));
                taken.emplace_back();
                const std::size_t index = taken.size() - 1;
                if (keep_ && sizes_ && index < sizes_->size())
                    taken.back().reserve((*sizes_)[index]);
                size_ = 0;
                nibble_ = -1;
            } else if (divert) {
                state_ = State::InReadable;
            } else {
                state_ = State::InString;
                lastString_.clear();
            }
            escape_ = false;
        } else if (c == ':') {
            afterColon_ = true;
        } else if (c != ' ' && c != '\t' && c != '\r') {
            afterColon_ = false;
            lastString_.clear();
        }
    }

    void takeHex(char c)
    {
        if (c == '"') {
            emit(c);
            // A digit still waiting in nibble_ means an odd count of digits, as in "abc".
            badHex = badHex || nibble_ >= 0;
            // Recorded even for values not kept, so that a later keeping read can reserve them.
            read_.valueSizes.push_back(size_);
            state_ = State::Outside;
            lastString_.clear();
            return;
        }
        const int d = hexDigitValue(c);
        // The bad character is skipped and reading goes on, so the checksum still covers the whole
        // line.
        if (d < 0) {
            badHex = true;
            return;
        }
        if (nibble_ < 0) {
            nibble_ = d;
            return;
        }
        std::string& value = taken.back();
        // Without keep, bytes are kept up to 4096. At the first byte past that, the value is freed
        // (swap releases its capacity) and later bytes are only counted: a 5000-byte value ends
        // with size_ 5000 and an empty string.
        if (keep_ || size_ < kSmallValue) {
            value.push_back(static_cast<char>(nibble_ << 4 | d));
        } else if (!value.empty()) {
            std::string().swap(value); // a long value, only checked
        }
        ++size_;
        nibble_ = -1;
    }

    std::streambuf& raw_;
    LineRead& read_;
    const bool keep_;
    const std::vector<std::size_t>* sizes_;
    std::string out_;
    bool ended_ = false, draining_ = false;
    State state_ = State::Outside;
    bool escape_ = false, afterColon_ = false;
    std::string lastString_; // the last string outside the values, when short
    std::size_t size_ = 0;   // of the value being taken
    int nibble_ = -1;
    std::array<char, kChecksumSize> ring_{};
    std::size_t ringStart_ = 0, ringSize_ = 0;
    std::string crcPending_;
    std::uint32_t crc_ = 0;
};

} // namespace

Record readLine(std::istream& in, LineRead& read, bool keepValues, const std::vector<std::size_t>* sizes)
{
    // Reset first so that read reports only this line, also when BadRecord is raised.
    read = LineRead{};
    LineFilter filter(*in.rdbuf(), read, keepValues, sizes);
    Json j;
    {
        std::istream filtered(&filter);
        // Parsed without exceptions; a syntax error yields a discarded value, judged only after
        // the checksum.
        j = Json::parse(filtered, nullptr, false);
    }
    filter.drain();
    // No byte was read, so the stream has ended: eof and fail are set for the caller. The checksum
    // check below still raises, and read.any is what tells the two cases apart.
    if (!read.any)
        in.setstate(std::ios::eofbit | std::ios::failbit);
    // The checksum comes first, so a damaged line is reported as such rather than as bad hex or
    // bad JSON.
    if (const std::string problem = filter.checksumProblem(); !problem.empty())
        throw BadRecord(problem);
    if (filter.badHex)
        throw BadRecord("\"hex\" holds a character that is no hex digit, or an odd number of them");
    if (j.is_discarded() || !j.is_object())
        throw BadRecord("not a JSON object");
    // The decoded values go along in the order their "#n" placeholders were numbered.
    return recordFrom(j, &filter.taken);
}

} // namespace cc::journal
