#include "platform/network/LightweightDatabase.h"

namespace
{
void WriteCellValue(ByteWriter& out, uint8_t type, const DatabaseCell& cell)
{
    if (type == kDatabaseNumeric)
        out.F64(cell.number);
    else
    {
        out.U32((uint32_t)cell.bytes.size());
        out.Bytes(cell.bytes.data(), cell.bytes.size());
    }
}

bool ReadCellValue(ByteReader& in, uint8_t type, DatabaseCell& cell)
{
    cell.isEmpty = false;
    if (type == kDatabaseNumeric)
        return in.F64(cell.number);
    uint32_t size;
    return in.U32(size) && in.Bytes(cell.bytes, size);
}

bool IsColumnType(uint8_t type)
{
    return type <= kDatabaseRawBytes;
}

bool ReadHead(ByteReader& in, uint8_t expectedId, size_t prefixSize, std::string& table, std::string& password)
{
    uint8_t id;
    std::vector<uint8_t> prefix;
    return in.U8(id) && id == expectedId && in.Bytes(prefix, prefixSize) && in.Text(table) && in.Text(password);
}
}  // namespace

void DatabaseTable::Serialize(ByteWriter& out) const
{
    out.U16((uint16_t)columns.size());
    for (const DatabaseColumn& column : columns)
    {
        out.U8(column.type);
        out.Text(column.name);
    }
    out.U32((uint32_t)rows.size());
    for (const DatabaseRow& row : rows)
    {
        out.U32(row.rowId);
        for (size_t c = 0; c < columns.size(); ++c)
        {
            const bool present = c < row.cells.size() && !row.cells[c].isEmpty;
            out.U8(present ? 1 : 0);
            if (present)
                WriteCellValue(out, columns[c].type, row.cells[c]);
        }
    }
}

bool DatabaseTable::Deserialize(const uint8_t* data, size_t size)
{
    columns.clear();
    rows.clear();
    ByteReader in(data, size);
    uint16_t columnCount;
    if (!in.U16(columnCount) || columnCount > in.Remaining() / 3)
        return false;
    std::vector<DatabaseColumn> readColumns(columnCount);
    for (DatabaseColumn& column : readColumns)
        if (!in.U8(column.type) || !IsColumnType(column.type) || !in.Text(column.name))
            return false;
    uint32_t rowCount;
    // Every row takes its identifier and one flag byte per column at least.
    if (!in.U32(rowCount) || rowCount > in.Remaining() / (4u + columnCount))
        return false;
    std::vector<DatabaseRow> readRows(rowCount);
    for (DatabaseRow& row : readRows)
    {
        if (!in.U32(row.rowId))
            return false;
        row.cells.resize(columnCount);
        for (size_t c = 0; c < columnCount; ++c)
        {
            uint8_t present;
            if (!in.U8(present) || present > 1)
                return false;
            if (present == 1 && !ReadCellValue(in, readColumns[c].type, row.cells[c]))
                return false;
        }
    }
    if (!in.AtEnd())
        return false;
    columns = std::move(readColumns);
    rows = std::move(readRows);
    return true;
}

bool DecodeDatabaseQuery(const uint8_t* data, size_t size, size_t prefixSize, DatabaseQueryRequest& out)
{
    ByteReader in(data, size);
    DatabaseQueryRequest request;
    uint8_t columnCount, filterCount;
    uint16_t rowIdCount;
    if (!ReadHead(in, kNetDatabaseQueryRequest, prefixSize, request.tableName, request.password) || !in.U8(columnCount))
        return false;
    request.columns.resize(columnCount);
    for (std::string& column : request.columns)
        if (!in.Text(column))
            return false;
    if (!in.U8(filterCount) || filterCount != 0 || !in.U16(rowIdCount) || rowIdCount > in.Remaining() / 4)
        return false;
    request.rowIds.resize(rowIdCount);
    for (uint32_t& id : request.rowIds)
        in.U32(id);
    if (!in.AtEnd())
        return false;
    out = std::move(request);
    return true;
}

bool DecodeDatabaseRowUpdate(const uint8_t* data, size_t size, size_t prefixSize, DatabaseRowUpdate& out)
{
    ByteReader in(data, size);
    DatabaseRowUpdate update;
    uint8_t hasRowId, cellCount;
    if (!ReadHead(in, kNetDatabaseUpdateRow, prefixSize, update.tableName, update.password) ||
        !in.U8(update.updateMode) || !in.U8(hasRowId) || hasRowId > 1)
        return false;
    update.hasRowId = hasRowId == 1;
    if ((update.hasRowId && !in.U32(update.rowId)) || !in.U8(cellCount))
        return false;
    update.cells.resize(cellCount);
    for (DatabaseCellUpdate& cell : update.cells)
        if (!in.Text(cell.columnName) || !in.U8(cell.columnType) || !IsColumnType(cell.columnType) ||
            !ReadCellValue(in, cell.columnType, cell.cell))
            return false;
    if (!in.AtEnd())
        return false;
    out = std::move(update);
    return true;
}

bool LightweightDatabaseClient::QueryTable(const std::string& tableName, const std::string& password,
                                           const std::vector<std::string>& columns,
                                           const std::vector<uint32_t>& rowIds, const SystemAddress& to)
{
    if (m_Peer == nullptr || columns.size() > 255 || rowIds.size() > 65535)
        return false;
    ByteWriter out;
    out.U8(kNetDatabaseQueryRequest);
    out.Bytes(m_Prefix.data(), m_Prefix.size());
    out.Text(tableName);
    out.Text(password);
    out.U8((uint8_t)columns.size());
    for (const std::string& column : columns)
        out.Text(column);
    out.U8(0);
    out.U16((uint16_t)rowIds.size());
    for (uint32_t id : rowIds)
        out.U32(id);
    return m_Peer->Send(out.Data().data(), out.Data().size(), to);
}

bool LightweightDatabaseClient::UpdateRow(const std::string& tableName, const std::string& password,
                                          uint8_t updateMode, bool hasRowId, uint32_t rowId,
                                          const std::vector<DatabaseCellUpdate>& cells, const SystemAddress& to)
{
    if (m_Peer == nullptr || cells.size() > 255)
        return false;
    ByteWriter out;
    out.U8(kNetDatabaseUpdateRow);
    out.Bytes(m_Prefix.data(), m_Prefix.size());
    out.Text(tableName);
    out.Text(password);
    out.U8(updateMode);
    out.U8(hasRowId ? 1 : 0);
    if (hasRowId)
        out.U32(rowId);
    out.U8((uint8_t)cells.size());
    for (const DatabaseCellUpdate& cell : cells)
    {
        out.Text(cell.columnName);
        out.U8(cell.columnType);
        WriteCellValue(out, cell.columnType, cell.cell);
    }
    return m_Peer->Send(out.Data().data(), out.Data().size(), to);
}
