/*
 * Reads a file into a buffer and runs ConvertText over it, sending the output to a byte counter on
 * a dry run or else to a writer that can replace the file. Both paths fill the same result.
 */
#include "conversion/FileConversion.h"

#include "conversion/FileStore.h"

namespace {

// Counts what a dry run would write.
class CountingWriter final : public TextWriter {
public:
    void Begin() override {}
    void Write(std::string_view bytes) override { Count += bytes.size(); }
    std::uint64_t Count = 0;
};

}  // namespace

FileConversionResult ConvertFileInPlace(const TFilePath& path, const std::vector<std::string>& keys,
                                        const LeadBytes& lead, const TConversionContext& context)
{
    ConversionObserver* observer = context.Observer;
    TFileStoreBytes own;
    TFileStoreBytes& file = context.Buffer ? *context.Buffer : own;
    ReadFileBytes(path, file);
    // Points into the buffer, which must not be refilled before the conversion ends.
    const std::string_view bytes = file.View();
    FileConversionResult result;
    result.BytesRead = bytes.size();

    if (context.Mode == TWriteMode::DryRun) {
        CountingWriter counter;
        const TextConversionResult text = ConvertText(bytes, keys, lead, counter, observer, context.Links);
        result.Changed = text.Changed;
        result.LinksRewritten = text.LinksRewritten;
        result.BytesWritten = counter.Count;
        return result;
    }

    TFileStoreWriter writer(path, file.Source(), context.BackupSuffix);
    const TextConversionResult text = ConvertText(bytes, keys, lead, writer, observer, context.Links);
    // Uncommitted output is dropped with the writer. On POSIX a deferred one is not yet in place
    // on return, so a late failure appears in the batch's outcomes.
    if (text.Changed) writer.Commit(context.Deferred);
    result.Changed = text.Changed;
    result.LinksRewritten = text.LinksRewritten;
    result.BytesWritten = writer.BytesWritten();
    return result;
}
