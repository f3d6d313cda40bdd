#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/network/NetworkPeer.h"

// Tables kept by a remote database server and the client requests that read and write their
// rows, in our own encoding. A table is columns (name, type) and rows (an identifier and one cell
// per column); a cell is empty or holds a number, a text or raw bytes.
//
// Table encoding: u16 column count, per column (u8 type, text name); u32 row count, per row
// (u32 row identifier, per column: u8 0 empty or 1 present, then a number as f64 or the bytes of a
// text or raw cell as u32 length and bytes). Texts are u16 length and bytes.
//
// Requests are messages: the identifier (75 table query, 76 row update), then the client's
// request prefix (bytes the application chooses), then
//   75: table name, password, u8 column count and column names, u8 filter count (0 here), u16 row
//       identifier count and the u32 identifiers;
//   76: table name, password, u8 update mode, u8 has-row-identifier and the u32 identifier when it
//       has one, u8 cell count and per cell (name, u8 type, value as in a table cell).
// The server answers a query with 78 and the table, 79 for a table it does not have, 80 for a
// wrong password.

enum DatabaseColumnType : uint8_t
{
    kDatabaseNumeric = 0,
    kDatabaseText = 1,
    kDatabaseRawBytes = 2,
};

enum DatabaseMessageID : uint8_t
{
    kNetDatabaseQueryRequest = 75,
    kNetDatabaseUpdateRow = 76,
    kNetDatabaseQueryReply = 78,
    kNetDatabaseUnknownTable = 79,
    kNetDatabaseIncorrectPassword = 80,
};

struct DatabaseCell
{
    bool isEmpty = true;
    double number = 0.0;
    std::vector<uint8_t> bytes;  // a text or raw cell's content

    std::string Text() const { return std::string(bytes.begin(), bytes.end()); }
    void SetNumber(double value)
    {
        isEmpty = false;
        number = value;
        bytes.clear();
    }
    void SetBytes(const void* data, size_t size)
    {
        isEmpty = false;
        number = 0.0;
        bytes.assign((const uint8_t*)data, (const uint8_t*)data + size);
    }
    void SetText(const std::string& text) { SetBytes(text.data(), text.size()); }
};

struct DatabaseColumn
{
    std::string name;
    uint8_t type = kDatabaseNumeric;
};

struct DatabaseRow
{
    uint32_t rowId = 0;
    std::vector<DatabaseCell> cells;  // one per column
};

struct DatabaseTable
{
    std::vector<DatabaseColumn> columns;
    std::vector<DatabaseRow> rows;

    void Serialize(ByteWriter& out) const;
    // False (and the table left empty) for anything that is not one whole table: counts that do
    // not fit the bytes, unknown column types, lengths past the end, bytes left over.
    bool Deserialize(const uint8_t* data, size_t size);
};

// One cell of a row update.
struct DatabaseCellUpdate
{
    std::string columnName;
    uint8_t columnType = kDatabaseNumeric;
    DatabaseCell cell;
};

// The decoded fields of the two requests, for a server.
struct DatabaseQueryRequest
{
    std::string tableName;
    std::string password;
    std::vector<std::string> columns;
    std::vector<uint32_t> rowIds;
};
struct DatabaseRowUpdate
{
    std::string tableName;
    std::string password;
    uint8_t updateMode = 0;
    bool hasRowId = false;
    uint32_t rowId = 0;
    std::vector<DatabaseCellUpdate> cells;
};
// Decode a whole request message (identifier first) given the length of the client's prefix.
bool DecodeDatabaseQuery(const uint8_t* data, size_t size, size_t prefixSize, DatabaseQueryRequest& out);
bool DecodeDatabaseRowUpdate(const uint8_t* data, size_t size, size_t prefixSize, DatabaseRowUpdate& out);

// The client side: attached to a peer, it sends the two requests through it.
class LightweightDatabaseClient : public NetworkPlugin
{
public:
    void OnAttach(NetworkPeer& peer) override { m_Peer = &peer; }
    void OnDetach(NetworkPeer& peer) override
    {
        if (m_Peer == &peer)
            m_Peer = nullptr;
    }
    NetworkPeer* GetPeer() const { return m_Peer; }

    // Bytes written after the message identifier of every request.
    void SetRequestPrefix(const std::vector<uint8_t>& prefix) { m_Prefix = prefix; }

    // False when not attached or the peer does not take the message.
    bool QueryTable(const std::string& tableName, const std::string& password, const std::vector<std::string>& columns,
                    const std::vector<uint32_t>& rowIds, const SystemAddress& to);
    bool UpdateRow(const std::string& tableName, const std::string& password, uint8_t updateMode, bool hasRowId,
                   uint32_t rowId, const std::vector<DatabaseCellUpdate>& cells, const SystemAddress& to);

private:
    NetworkPeer* m_Peer = nullptr;
    std::vector<uint8_t> m_Prefix;
};
