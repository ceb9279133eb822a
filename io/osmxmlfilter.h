#pragma once

#include <QString>
#include <QtGlobal>
#include <atomic>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

// The output of the OpenStreetMap query service (Overpass API: `out center`, `out bb`,
// `out geom`) adds to ways and relations what the XML parser of libosmium refuses: a <center>, a
// <bounds>, a <geometry>, and <nd> elements with coordinates inside a relation's <member>. The
// filter leaves out those elements, with all they hold, and passes every other byte on as it is;
// the coordinates on a way's own <nd> elements stay (they place a way whose nodes the file lacks).
class OverpassElementFilter {
public:
    // The next piece of the file, as it comes; answers what of it passes. A tag cut between two
    // pieces passes with the later one.
    std::string feed(std::string_view piece);

private:
    void tag(std::string_view tag, std::string& out);

    std::string m_pending;           // an unfinished tag
    std::vector<std::string> m_open; // the elements open where the filter stands
    int m_skipped = 0;               // depth inside an element left out; 0 outside
};

// Streams an XML file through OverpassElementFilter into a pipe, in a thread of its own, for a
// reader that opens the pipe by path(); nothing of the file is held beyond a piece at a time.
class FilteredXmlFile {
public:
    // Throws std::system_error when the file or the pipe cannot be opened.
    explicit FilteredXmlFile(const QString& fileName);
    // Ends the stream (a reader that stopped early closes its end first) and waits for the thread.
    ~FilteredXmlFile();
    FilteredXmlFile(const FilteredXmlFile&) = delete;
    FilteredXmlFile& operator=(const FilteredXmlFile&) = delete;

    // The path by which the reader opens the pipe ("/dev/fd/N").
    std::string path() const;
    // To be called once the reader has opened path(): the reader's end is then its own alone, so
    // that the thread stops writing when the reader stops reading.
    void readerOpened();

    qint64 size() const { return m_size; }
    // How many bytes of the file have been read so far.
    qint64 bytesRead() const { return m_read.load(); }

private:
    void pump();

    int m_file = -1;
    int m_readEnd = -1;
    int m_writeEnd = -1;
    qint64 m_size = 0;
    std::atomic<qint64> m_read{0};
    std::thread m_thread;
};
