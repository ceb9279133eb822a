#pragma once

// Makes the engine's default file system one that loses the race for the log's reader locks
// (the locks readers of other programs take on the wal-index) a given number of times, as a
// crowd of readers coming and going would make it lose, and that does not sleep between the
// engine's own retries. Every connection opened while it is installed uses it.
class ContendedReaderLocks {
public:
    ContendedReaderLocks();
    ~ContendedReaderLocks();
    ContendedReaderLocks(const ContendedReaderLocks&) = delete;
    ContendedReaderLocks& operator=(const ContendedReaderLocks&) = delete;

    // The next `count` requests for a reader lock are refused as busy.
    void refuse(int count);
    // Requests refused so far.
    int refused() const;
};
