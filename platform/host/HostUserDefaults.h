#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <string>

// Stand-in for the device's standard user defaults: a typed key/value store of the application,
// kept in one file under <home>/Library/Preferences/.
//
// Values are numbers (an integer or floating value with the one-letter type code of the device's
// number objects: "c C i I s S l L q Q" integral, "f" float, "d" double), UTF-8 texts, or opaque
// data (bytes that other code of the application may store). One entry per key; a write of any
// kind replaces the entry.
//
// Changes live in memory until Synchronize, which re-reads the file (picking up what other
// processes synchronized), lays this store's unsynchronized changes over it and writes the result
// to a temporary file in the same folder that is flushed to disk and then renamed over the store
// file, so the file is always either the old or the new complete version, whatever happens to the
// process meanwhile. The store is read from its file when it is made.
//
// The file ends with its entry count and a checksum, so a file cut short anywhere (even between
// two entries) or changed in any byte is known as damaged. A file of the first version (written
// before the closing line existed) cannot be told whole: its entries are read as they are, the
// file is kept as "<file>.version1" and written anew in the current version at once, with one line
// on standard error. Temporary files a killed Synchronize left behind are removed when the store
// reads its file.
//
// Limitations: no change notifications, no domains or registration defaults, no automatic
// synchronization on a timer (the player synchronizes after each frame that changed a value). A
// file that cannot be parsed (damaged, even by one missing byte), larger than 4 MiB, or not a
// regular file at all (a folder, a named pipe, a link to a device: refused unopened, never
// blocking) reads as empty, as the device ignores a damaged preferences file, but is first moved
// aside to "<file>.damaged" (then ".damaged.1", ".damaged.2", ...: an earlier copy is never
// replaced) with one line on standard error, so its entries are not lost without a trace when the
// next Synchronize writes a fresh file. Dependencies: the C++ standard library and POSIX only.
// Every operation is safe to call from any thread.
class HostUserDefaults
{
public:
    struct Value
    {
        enum Kind
        {
            kNumber,
            kString,
            kData,
        };
        Kind kind = kNumber;
        char typeCode = 'i';   // numbers only
        int64_t integer = 0;   // integral numbers
        double real = 0.0;     // "f" and "d" numbers
        std::string bytes;     // texts and data
    };

    // A store over the file at `filePath` (its folder is created on Synchronize when missing).
    explicit HostUserDefaults(const std::string& filePath);

    // The application's store: the file "quarn.defaults" in the preferences folder. Made on first
    // use; lives until the process ends.
    static HostUserDefaults& Standard();
    // Selects the preferences folder of the application's store (default
    // <home>/Library/Preferences with the home of HostFolders.h, read when the store is made); takes
    // effect at once (the store then re-reads its file). An empty text goes back to the default.
    static void SetPreferencesFolder(const std::string& folder);
    static std::string GetPreferencesFolder();

    const std::string& GetFilePath() const { return m_FilePath; }

    // Writers. SetString refuses (false, store unchanged) bytes that are not valid UTF-8, as the
    // device cannot make a text of them; the others always succeed.
    void SetInteger(const std::string& key, int64_t value);  // type code "i"
    void SetFloat(const std::string& key, float value);      // type code "f"
    void SetDouble(const std::string& key, double value);    // type code "d"
    bool SetString(const std::string& key, const std::string& utf8);
    void SetData(const std::string& key, const std::string& bytes);
    // Any value; false (unchanged) for a number with an unknown type code or an invalid text.
    bool SetValue(const std::string& key, const Value& value);
    void Remove(const std::string& key);

    // A copy of the entry; false when the key has none.
    bool Get(const std::string& key, Value* out) const;

    // Writes the store to its file as described above and merges in what other processes wrote.
    // False when the file cannot be written (the old file stays and the changes stay pending, in
    // memory), with the system's reason in `error` when given.
    bool Synchronize(std::string* error = nullptr);
    // A value was written or removed since the last Synchronize was tried (successful or not).
    bool HasChangesSinceLastSynchronize() const;

    // Tests: called after the temporary file has been written and flushed, before the rename.
    typedef void (*BeforeRenameHook)(const std::string& tempPath);
    static void SetBeforeRenameHook(BeforeRenameHook hook);

    static bool IsValidUTF8(const std::string& bytes);

    // The store file's text as entries: false (and `out` untouched) when it is not a whole file
    // of either version; `version`, when given, receives the file's version (1 or 2) on success.
    // Format gives the text Synchronize writes (version 2).
    static bool ParseFileText(const std::string& text, std::map<std::string, Value>* out, int* version = nullptr);
    static std::string FormatFileText(const std::map<std::string, Value>& entries);

private:
    void ReloadLocked();

    std::string m_FilePath;
    mutable std::mutex m_Mutex;
    std::map<std::string, Value> m_Entries;
    // Keys written or removed since the last successful Synchronize.
    std::set<std::string> m_Dirty;
    // Writes and removals made, and their number when Synchronize was last tried.
    uint64_t m_ChangeCount = 0;
    uint64_t m_SyncedChangeCount = 0;
};
