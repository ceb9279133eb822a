/*
 * Removes from OpenStreetMap XML the extra elements that would upset its parser, while the file is
 * being read. FilteredXmlFile opens the file and a pipe and starts a thread, whose pump() sends
 * each block through OverpassElementFilter and writes the result to the pipe. The consumer opens
 * path(), then calls readerOpened(), and reads until the thread closes its end. The filter keeps
 * its state between blocks, so a block may end anywhere, even inside a tag.
 */
#include "osmxmlfilter.h"

#include <QFile>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace {

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// The element's name in a start or end tag ("<way id=...>", "</way>").
std::string_view nameOf(std::string_view tag) {
    // The name starts after "<" or "</" and also ends at a slash, so "<way/>" and "</way>" both
    // give "way".
    size_t from = tag.size() > 1 && tag[1] == '/' ? 2 : 1;
    size_t end = from;
    while (end < tag.size() && !isSpace(tag[end]) && tag[end] != '>' && tag[end] != '/')
        ++end;
    return tag.substr(from, end - from);
}

// Looks only at the innermost open element, not at those around it.
bool within(const std::vector<std::string>& open, std::initializer_list<std::string_view> among) {
    if (open.empty())
        return false;
    for (const std::string_view name : among)
        if (open.back() == name)
            return true;
    return false;
}

// Where the tag that starts at `from` ends (one past its '>'); npos when it is not all there.
// Comments, processing instructions and character data end at their own closing marks; a '>'
// inside a quoted attribute value ends nothing.
size_t tagEnd(std::string_view text, size_t from) {
    const std::string_view rest = text.substr(from);
    const auto closing = [&](std::string_view mark) {
        const size_t at = rest.find(mark);
        // The search ran on the text after `from`, so its offset is added back: "<!-- a -->"
        // starting at 10 has its mark at 7 and ends at 10 + 7 + 3 = 20.
        return at == std::string_view::npos ? at : from + at + mark.size();
    };
    if (rest.starts_with("<!--"))
        return closing("-->");
    if (rest.starts_with("<![CDATA["))
        return closing("]]>");
    if (rest.starts_with("<?"))
        return closing("?>");
    if (rest.size() < 9 && (std::string_view("<!--").starts_with(rest) ||
                            std::string_view("<![CDATA[").starts_with(rest)))
        return std::string_view::npos; // too short yet to tell
    // Holds the quote that opened the value, so the other kind of quote inside it is plain text.
    char quote = 0;
    for (size_t i = 1; i < rest.size(); ++i) {
        const char c = rest[i];
        if (quote) {
            if (c == quote)
                quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '>') {
            return from + i + 1;
        }
    }
    return std::string_view::npos;
}

} // namespace

std::string OverpassElementFilter::feed(std::string_view piece) {
    std::string text;
    std::string_view input = piece;
    if (!m_pending.empty()) {
        // `input` becomes a view into `text`, which therefore has to live as long as the loop
        // below.
        text = std::move(m_pending);
        text.append(piece);
        m_pending.clear();
        input = text;
    }
    std::string out;
    out.reserve(input.size());
    size_t at = 0;
    while (at < input.size()) {
        const size_t open = input.find('<', at);
        if (open == std::string_view::npos) {
            if (m_skipped == 0)
                out.append(input.substr(at));
            break;
        }
        if (m_skipped == 0)
            out.append(input.substr(at, open - at));
        const size_t end = tagEnd(input, open);
        if (end == std::string_view::npos) {
            // An unfinished tag waits for the next piece: "<nd re" is held back and judged once
            // "f='1'/>" has arrived.
            m_pending.assign(input.substr(open));
            break;
        }
        tag(input.substr(open, end - open), out);
        at = end;
    }
    return out;
}

void OverpassElementFilter::tag(std::string_view tag, std::string& out) {
    const bool special = tag.starts_with("<!") || tag.starts_with("<?");
    const bool closing = tag.starts_with("</");
    const bool empty = !special && tag.size() >= 2 && tag[tag.size() - 2] == '/';
    // m_skipped is the depth inside a left-out element, itself included: <center><x></x></center>
    // takes it through 1, 2, 1 and 0. An empty element leaves it as it is.
    if (m_skipped > 0) {
        if (special)
            return;
        if (closing)
            --m_skipped;
        else if (!empty)
            ++m_skipped;
        return;
    }
    if (special) {
        out.append(tag);
        return;
    }
    const std::string_view name = nameOf(tag);
    if (closing) {
        if (!m_open.empty())
            m_open.pop_back();
        out.append(tag);
        return;
    }
    const bool inObject = within(m_open, {"node", "way", "relation"});
    // Position decides, not the name alone: bounds directly under osm stays, as does nd in a way,
    // while bounds in an object and nd in a member go.
    const bool leftOut =
        ((name == "center" || name == "geometry") && !m_open.empty() && m_open.back() != "osm") ||
        (name == "bounds" && inObject) || (name == "nd" && within(m_open, {"member"}));
    if (leftOut) {
        // The element is not pushed onto m_open; its closing tag is met in the skipping branch
        // above, which does not pop either.
        if (!empty)
            m_skipped = 1;
        return;
    }
    out.append(tag);
    // Stored as a copy, since `tag` is a view into a buffer that ends with feed().
    if (!empty)
        m_open.emplace_back(name);
}

FilteredXmlFile::FilteredXmlFile(const QString& fileName) {
    m_file = ::open(QFile::encodeName(fileName).constData(), O_RDONLY | O_CLOEXEC);
    if (m_file < 0)
        throw std::system_error(errno, std::generic_category(), "open");
    struct stat status {};
    if (::fstat(m_file, &status) == 0)
        m_size = status.st_size;
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) {
        // errno is saved before close() can change it. The file is closed by hand because no
        // destructor runs when a constructor throws.
        const int error = errno;
        ::close(m_file);
        throw std::system_error(error, std::generic_category(), "pipe");
    }
    m_readEnd = ends[0];
    m_writeEnd = ends[1];
    // Started last, because pump() uses the descriptors set above.
    m_thread = std::thread([this] { pump(); });
}

FilteredXmlFile::~FilteredXmlFile() {
    // Must come before the join: a thread blocked on a full pipe gets EPIPE only once the read end
    // is closed, and would otherwise never finish. The file is closed after the join, as the
    // thread reads from it.
    readerOpened(); // a reader that never opened the pipe reads nothing
    m_thread.join();
    ::close(m_file);
}

std::string FilteredXmlFile::path() const {
    // Usable only until readerOpened(), which closes the descriptor named here.
    return "/dev/fd/" + std::to_string(m_readEnd);
}

void FilteredXmlFile::readerOpened() {
    // Setting -1 makes a second call harmless; the destructor makes one. Closing a stale number
    // could hit a descriptor opened since.
    if (m_readEnd >= 0) {
        ::close(m_readEnd);
        m_readEnd = -1;
    }
}

void FilteredXmlFile::pump() {
    // A reader that stops early closes its end: writing then fails with EPIPE, and the signal
    // that would end the program stays blocked for this thread, which ends with it pending.
    sigset_t pipeSignal;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipeSignal, nullptr);

    OverpassElementFilter filter;
    std::vector<char> buffer(1 << 20);
    bool open = true;
    while (open) {
        const ssize_t count = ::read(m_file, buffer.data(), buffer.size());
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            break; // the end, or a failure the reader sees as a cut file
        // Counts the bytes before filtering, so that they compare with the file's size.
        m_read += count;
        const std::string out = filter.feed(std::string_view(buffer.data(), size_t(count)));
        // A pipe may take only part of a block, so writing goes on from where it stopped.
        for (size_t written = 0; written < out.size();) {
            const ssize_t n = ::write(m_writeEnd, out.data() + written, out.size() - written);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                // Ends the outer loop as well: with the reader gone, the rest of the file need not
                // be read.
                open = false;
                break;
            }
            written += size_t(n);
        }
    }
    ::close(m_writeEnd);
}
