/*
 * Computes where everything in a bundle's block goes and writes its head. LayOutBundle first
 * builds the perfect hash and the strings, then derives the start of each section from the sizes
 * before it, places the data pieces, and last writes the file entries and tables that refer to
 * those places. The head is written strictly forwards, so the order of the writes must match the
 * order of the offsets. Index i means the same file in the inputs, the stored forms and the types,
 * which must therefore have equal lengths. The files' data is not written here, only given offsets
 * in Pieces.
 */
#include "bundle/BundleLayout.h"

#include <map>
#include <stdexcept>

#include "binary/ByteWriter.h"
#include "bundle/EntityTag.h"
#include "bundle/PerfectHash.h"

namespace {

uint64_t Aligned(uint64_t value)
{
    return AlignUp(value, BundleDataAlignment);
}

// The writer at the field at `offset` of the block, zeros put before it:
// the fields go in the order of their offsets.
TByteWriter& Field(TByteWriter& block, uint64_t offset)
{
    // Being exactly at the offset is fine; only a field that would start inside bytes already
    // written is refused.
    if (block.Size() > offset)
        throw std::logic_error("the bundle's fields are written out of order");
    block.ZerosTo(offset);
    return block;
}

// The strings after the paths: each media type once, in the order the
// files first name them, then each file's entity tags.
struct TStrings {
    std::string Bytes;
    std::vector<uint64_t> TypeAt; // of each file, from the strings' start
    std::vector<uint64_t> TagsAt;
};

// Builds the strings with offsets from their own start; LayOutBundle adds stringsAt when it writes
// them into the entries.
TStrings MakeStrings(const std::vector<TStoredFile>& stored, const std::vector<std::string_view>& types)
{
    TStrings strings;
    std::map<std::string_view, uint64_t> typeAt;
    for (const std::string_view type : types) {
        // emplace keeps an existing entry, so a repeated type gets the offset of its first copy:
        // "text/css", "text/html", "text/css" give 0, 9 and 0, each string taking its length plus
        // the ending zero.
        const auto [at, added] = typeAt.emplace(type, strings.Bytes.size());
        if (added) {
            strings.Bytes += type;
            strings.Bytes += '\0';
        }
        strings.TypeAt.push_back(at->second);
    }
    for (const TStoredFile& file : stored) {
        // One offset serves all the tags of a file: the tag without a coding is first, then one
        // for each coding in its set, in the order of Codings.
        strings.TagsAt.push_back(strings.Bytes.size());
        strings.Bytes += EntityTag(file.Sha256, std::nullopt);
        strings.Bytes += '\0';
        for (const TCoding coding : Codings) {
            if ((file.CodingSet & BitOf(coding)) == 0)
                continue;
            strings.Bytes += EntityTag(file.Sha256, coding);
            strings.Bytes += '\0';
        }
    }
    return strings;
}

// The number of records the file takes in the coding table. It must count by the same test as the
// loop that writes them, or the sections after the table would shift.
size_t CodingsOf(const TStoredFile& file)
{
    size_t count = 0;
    for (const TCoding coding : Codings)
        count += (file.CodingSet & BitOf(coding)) != 0;
    return count;
}

} // namespace

std::string_view CodingName(TCoding coding) noexcept
{
    switch (coding) {
    case TCoding::Br: return "br";
    case TCoding::Gzip: return "gzip";
    case TCoding::Zstd: return "zstd";
    case TCoding::Deflate: return "deflate";
    }
    return "";
}

const TPiece& PieceOf(const TStoredFile& file, const TPlacedPiece& placed) noexcept
{
    // The sign is tested before the cast, as -1 would become a huge index.
    return placed.Coding < 0 ? file.Stored : file.Coded[static_cast<size_t>(placed.Coding)];
}

TBundleLayout LayOutBundle(const TBundleInputs& inputs, const std::vector<TStoredFile>& stored,
                           const std::vector<std::string_view>& types, bool withTimes,
                           const std::vector<uint8_t>& dictionary)
{
    const std::vector<TBundleFile>& files = inputs.Files;
    std::vector<std::string_view> keys;
    keys.reserve(files.size());
    uint64_t pathBytes = 0;
    size_t codingRecords = 0;
    for (size_t i = 0; i < files.size(); ++i) {
        keys.emplace_back(files[i].Path);
        // One more for the zero byte written after each path.
        pathBytes += files[i].Path.size() + 1;
        codingRecords += CodingsOf(stored[i]);
    }
    const TPerfectHash table = BuildPerfectHash(keys);
    const TStrings strings = MakeStrings(stored, types);

    // Each section starts where the one before it ends. The sizes used here must equal what is
    // written below, as a section that ran over would make Field throw.
    const uint64_t fileTableAt = TSLNAME_HEAD_BYTES;
    const uint64_t pilotsAt = fileTableAt + files.size() * TSLNAME_ENTRY_BYTES;
    const uint64_t slotsAt = pilotsAt + TSLNAME_PILOT_BYTES * table.Pilots.size();
    const uint64_t codingTableAt = slotsAt + TSLNAME_SLOT_BYTES * table.Slots.size();
    const uint64_t pathsAt = codingTableAt + TSLNAME_CODING_BYTES * codingRecords;
    const uint64_t stringsAt = pathsAt + pathBytes;
    // 0 stands for no dictionary; it cannot be a real place, since the block starts with the
    // magic.
    const uint64_t dictionaryAt = dictionary.empty() ? 0 : Aligned(stringsAt + strings.Bytes.size());
    const uint64_t dataAt = dictionary.empty() ? Aligned(stringsAt + strings.Bytes.size())
                                               : Aligned(dictionaryAt + dictionary.size());
    // Paths, types and tags are written as 32-bit offsets from the block's start, so their end
    // must fit. The data and the dictionary have 64-bit offsets and are not bound by this.
    if (stringsAt + strings.Bytes.size() > 0xFFFFFFFFu)
        throw ETooLarge("the tables, paths and tags of the files take more than 4 GiB");

    TBundleLayout layout;
    TByteWriter head;
    head.Reserve(dataAt);
    head.Field(TSLNAME_MAGIC, TSLNAME_MAGIC_BYTES);
    Field(head, TSLNAME_HEAD_FILES).U32(files.size());
    Field(head, TSLNAME_HEAD_BUCKETS).U32(table.Pilots.size());
    Field(head, TSLNAME_HEAD_SLOTS).U32(table.Slots.size());
    Field(head, TSLNAME_HEAD_SEED).U64(table.Seed);
    Field(head, TSLNAME_HEAD_FILE_TABLE).U64(fileTableAt);
    Field(head, TSLNAME_HEAD_PILOTS).U64(pilotsAt);
    Field(head, TSLNAME_HEAD_SLOT_TABLE).U64(slotsAt);
    Field(head, TSLNAME_HEAD_PATHS).U64(pathsAt);
    Field(head, TSLNAME_HEAD_CODING_TABLE).U64(codingTableAt);
    Field(head, TSLNAME_HEAD_DICTIONARY).U64(dictionaryAt);
    Field(head, TSLNAME_HEAD_DICTIONARY_SIZE).U64(dictionary.size());

    // The data: each file's stored bytes, then the codings that are not
    // those bytes; a coding that is gets their offset.
    std::vector<std::array<uint64_t, CodingCount>> codingAt(files.size());
    uint64_t at = dataAt;
    for (size_t i = 0; i < files.size(); ++i) {
        // Every file gets this piece, even one with no bytes; the entries below rely on finding it
        // first among the file's pieces.
        layout.Pieces.push_back({i, -1, at});
        const uint64_t storedAt = at;
        at = Aligned(at + stored[i].Stored.Size);
        for (size_t c = 0; c < CodingCount; ++c) {
            const TCodingSet bit = BitOf(Codings[c]);
            if ((stored[i].CodingSet & bit) == 0)
                continue;
            // The stored bytes already are this coding, so its record points at them and no second
            // copy is placed.
            if ((stored[i].StoredCodings & bit) != 0) {
                codingAt[i][c] = storedAt;
                continue;
            }
            layout.Pieces.push_back({i, static_cast<int>(c), at});
            codingAt[i][c] = at;
            at = Aligned(at + stored[i].Coded[c].Size);
        }
    }

    // Three cursors move along with the files: the offset of the next path, the number of the next
    // coding record, and the next file's first piece. For files with 2, 0 and 1 codings, the
    // entries get the records 0, 2 and 2.
    uint64_t pathAt = pathsAt;
    uint32_t record = 0;
    size_t piece = 0;
    for (size_t i = 0; i < files.size(); ++i) {
        const uint64_t entry = fileTableAt + i * TSLNAME_ENTRY_BYTES;
        const TStoredFile& file = stored[i];
        Field(head, entry + TSLNAME_FILE_DATA).U64(layout.Pieces[piece].Offset);
        Field(head, entry + TSLNAME_FILE_STORED_SIZE).U64(file.Stored.Size);
        // The size of the original, which can differ from the stored size above when the file is
        // compressed.
        Field(head, entry + TSLNAME_FILE_SIZE).U64(static_cast<uint64_t>(files[i].Size));
        Field(head, entry + TSLNAME_FILE_MTIME).U64(withTimes ? static_cast<uint64_t>(files[i].ModifiedSeconds) : 0);
        Field(head, entry + TSLNAME_FILE_PATH).U32(pathAt);
        Field(head, entry + TSLNAME_FILE_PATH_LENGTH).U32(files[i].Path.size());
        Field(head, entry + TSLNAME_FILE_METHOD).U32(static_cast<uint32_t>(file.Method));
        Field(head, entry + TSLNAME_FILE_TYPE).U32(stringsAt + strings.TypeAt[i]);
        Field(head, entry + TSLNAME_FILE_SHA256).Text({reinterpret_cast<const char*>(file.Sha256.data()),
                                                       file.Sha256.size()});
        Field(head, entry + TSLNAME_FILE_TAGS).U32(stringsAt + strings.TagsAt[i]);
        Field(head, entry + TSLNAME_FILE_CODINGS).U32(record);
        Field(head, entry + TSLNAME_FILE_CODING_SET).U32(file.CodingSet);
        pathAt += files[i].Path.size() + 1;
        record += static_cast<uint32_t>(CodingsOf(file));
        // Steps over the stored piece and any coded ones, to stop at the stored piece of the next
        // file.
        while (piece < layout.Pieces.size() && layout.Pieces[piece].File == i)
            ++piece;
    }
    Field(head, pilotsAt);
    for (const uint32_t pilot : table.Pilots)
        head.U32(pilot);
    // The slots need no Field call, as slotsAt is exactly where the pilots end.
    for (const uint32_t slot : table.Slots)
        head.U32(slot);
    Field(head, codingTableAt);
    for (size_t i = 0; i < files.size(); ++i) {
        for (size_t c = 0; c < CodingCount; ++c) {
            const TCodingSet bit = BitOf(Codings[c]);
            if ((stored[i].CodingSet & bit) == 0)
                continue;
            head.U64(codingAt[i][c]);
            // The size belongs to the bytes the offset names: the stored piece when it is shared,
            // else the coding's own piece.
            head.U64((stored[i].StoredCodings & bit) != 0 ? stored[i].Stored.Size : stored[i].Coded[c].Size);
        }
    }
    Field(head, pathsAt);
    for (const TBundleFile& file : files) {
        head.Text(file.Path);
        head.U8(0);
    }
    // Follows the last path's zero byte directly, which is where stringsAt points.
    head.Text(strings.Bytes);
    if (!dictionary.empty()) {
        Field(head, dictionaryAt);
        head.Text({reinterpret_cast<const char*>(dictionary.data()), dictionary.size()});
    }
    // Fills up to the first piece, so the head is exactly dataAt bytes long and the data can
    // follow it at once.
    head.ZerosTo(dataAt);
    layout.Head = head.Bytes();
    // The last piece ends the block; no padding after it.
    const TPlacedPiece* last = layout.Pieces.empty() ? nullptr : &layout.Pieces.back();
    // With no files the block is the head alone.
    layout.Size = last ? last->Offset + PieceOf(stored[last->File], *last).Size : dataAt;
    return layout;
}
