/*
 * Two stack-bound wrappers carry the save options to and from the host's scripting descriptors.
 * PlayedDescriptor opens the descriptor played back, and its destructor closes it, disposes of the
 * handle and clears the field. RecordedDescriptor opens a writer, and its destructor closes it
 * into the same field and marks the step for recording. Each public function builds one wrapper,
 * so the close runs when that function returns, after every key has been read or written. Reading
 * changes only the option fields its keys carry and leaves the rest as they were.
 */
#include "scripting.h"

#include "scripting_keys.h"

namespace {

namespace keys = scripting_keys;

// The descriptor the host plays back, opened for reading; the handle is
// disposed of and the field cleared when the reading closes.
class PlayedDescriptor {
   public:
    // When the parameters, the descriptor or the read procs are missing, reader_ stays null.
    // open() then reports false, the destructor does nothing, and the caller must not call
    // nextKey.
    explicit PlayedDescriptor(FormatRecord* record) : record_(record) {
        PIDescriptorParameters* parameters = record->descriptorParameters;
        if (!parameters || !parameters->descriptor || !parameters->readDescriptorProcs) return;
        procs_ = parameters->readDescriptorProcs;
        reader_ = procs_->openReadDescriptorProc(parameters->descriptor, nullptr);
    }
    ~PlayedDescriptor() {
        if (!reader_) return;
        procs_->closeReadDescriptorProc(reader_);
        PIDescriptorParameters* parameters = record_->descriptorParameters;
        // The handle is disposed of only when handle procs exist, but the field is cleared either
        // way.
        if (record_->handleProcs) record_->handleProcs->disposeProc(parameters->descriptor);
        parameters->descriptor = nullptr;
    }
    PlayedDescriptor(const PlayedDescriptor&) = delete;
    PlayedDescriptor& operator=(const PlayedDescriptor&) = delete;

    bool open() const { return reader_ != nullptr; }
    // The type and flags are fetched and dropped. The loop ends when getKeyProc returns zero.
    bool nextKey(DescriptorKeyID* key) {
        DescriptorTypeID type;
        int32_t flags;
        return procs_->getKeyProc(reader_, key, &type, &flags) != 0;
    }
    bool integer(int32_t* value) { return procs_->getIntegerProc(reader_, value) == noErr; }
    bool enumerated(DescriptorEnumID* value) { return procs_->getEnumeratedProc(reader_, value) == noErr; }

   private:
    FormatRecord* record_;
    ReadDescriptorProcs* procs_ = nullptr;
    PIReadDescriptor reader_ = nullptr;
};

// The descriptor being written; closing hands it to the host as the step to record.
class RecordedDescriptor {
   public:
    // With no write procs, writer_ stays null and both put methods become no-ops.
    explicit RecordedDescriptor(FormatRecord* record) : record_(record) {
        PIDescriptorParameters* parameters = record->descriptorParameters;
        if (!parameters || !parameters->writeDescriptorProcs) return;
        procs_ = parameters->writeDescriptorProcs;
        writer_ = procs_->openWriteDescriptorProc();
    }
    ~RecordedDescriptor() {
        if (!writer_) return;
        PIDescriptorParameters* parameters = record_->descriptorParameters;
        // A descriptor still in the field is disposed of first, because the close that follows
        // writes the new handle into that same field.
        if (parameters->descriptor && record_->handleProcs) record_->handleProcs->disposeProc(parameters->descriptor);
        parameters->descriptor = nullptr;
        procs_->closeWriteDescriptorProc(writer_, &parameters->descriptor);
        // This flag tells the host to record the step with the descriptor just written.
        parameters->recordInfo = plugInDescriptorRecordStep;
    }
    RecordedDescriptor(const RecordedDescriptor&) = delete;
    RecordedDescriptor& operator=(const RecordedDescriptor&) = delete;

    void integer(DescriptorKeyID key, uint32_t value) {
        if (writer_) procs_->putIntegerProc(writer_, key, static_cast<int32_t>(value));
    }
    void enumerated(DescriptorKeyID key, DescriptorEnumTypeID type, DescriptorEnumID value) {
        if (writer_) procs_->putEnumeratedProc(writer_, key, type, value);
    }

   private:
    FormatRecord* record_;
    WriteDescriptorProcs* procs_ = nullptr;
    PIWriteDescriptor writer_ = nullptr;
};

}  // namespace

// Every key is read past, and the destructor still disposes of the descriptor and clears the
// field.
void SkipReadDescriptor(FormatRecord* record) {
    PlayedDescriptor played(record);
    if (!played.open()) return;
    // Opening a file has no options: every key is passed over.
    DescriptorKeyID key;
    while (played.nextKey(&key)) continue;
}

// The writer is opened and closed at once, which hands the host an empty descriptor with the
// record-step flag set.
void WriteEmptyDescriptor(FormatRecord* record) { RecordedDescriptor recorded(record); }

PlayedOptions ReadSaveDescriptor(FormatRecord* record, SaveOptions* options) {
    PlayedDescriptor played(record);
    if (!played.open()) return PlayedOptions{false, false};
    // "Lossy" asks for a value that a later key may still bring; a value that
    // cannot be read, or lies outside what the dialog allows, leaves the
    // options open for good (a rate of 0 would divide by zero).
    bool valueAwaited = false;
    // Once set, this flag stays set: a later good value does not clear it.
    bool unusable = false;
    // For example, Mode=Lossy then Rate=20 selects rate mode with value 20 and leaves nothing
    // awaited. Mode=Lossy then Rate=0 fails ValueAllowed, which marks the options unusable and
    // keeps the old value. If Rate=20 comes before Mode=Lossy, valueAwaited ends true and the
    // result is incomplete. A value key on its own also makes the save lossy.
    auto takeValue = [&](ValueKind kind) {
        int32_t value = 0;
        // Negative values are rejected before the cast, because -1 would become 4294967295 and
        // pass the size check.
        if (!played.integer(&value) || value < 0 || !ValueAllowed(kind, static_cast<uint32_t>(value))) {
            unusable = true;
            return;
        }
        ChooseValue(options, kind, static_cast<uint32_t>(value));
        options->lossy = true;
        valueAwaited = false;
    };
    DescriptorKeyID key;
    while (played.nextKey(&key)) {
        // A failed enumerated read leaves choice at 0, which matches neither code, so the option
        // stays as it was.
        DescriptorEnumID choice = 0;
        switch (key) {
            case keys::kQuality: takeValue(ValueKind::Quality); break;
            case keys::kRate: takeValue(ValueKind::Rate); break;
            case keys::kMaximumSize: takeValue(ValueKind::Size); break;
            case keys::kFileFormat:
                if (played.enumerated(&choice) && choice == keys::kCodestreamOnly) options->codestreamOnly = true;
                if (choice == keys::kJp2File) options->codestreamOnly = false;
                break;
            case keys::kMode:
                if (played.enumerated(&choice) && choice == keys::kLossy) {
                    options->lossy = true;
                    valueAwaited = true;
                } else if (choice == keys::kLossless) {
                    options->lossy = false;
                    valueAwaited = false;
                }
                break;
            default: break;
        }
    }
    // present is true even when none of the keys matched.
    return PlayedOptions{true, valueAwaited || unusable};
}

// A zero playInfo is also answered as plugInDialogDisplay.
int16_t PlayMode(const FormatRecord* record) {
    const PIDescriptorParameters* parameters = record->descriptorParameters;
    if (!parameters || !parameters->playInfo) return plugInDialogDisplay;
    return parameters->playInfo;
}

// Size mode takes precedence over quality if both flags are set. A lossless save writes no value
// key, so reading it back keeps the earlier value.
void WriteSaveDescriptor(FormatRecord* record, const SaveOptions& options) {
    RecordedDescriptor recorded(record);
    if (options.lossy) {
        recorded.enumerated(keys::kMode, keys::kModeType, keys::kLossy);
        DescriptorKeyID valueKey = keys::kRate;
        if (options.qualityMode) valueKey = keys::kQuality;
        if (options.sizeMode) valueKey = keys::kMaximumSize;
        recorded.integer(valueKey, options.value);
    } else {
        recorded.enumerated(keys::kMode, keys::kModeType, keys::kLossless);
    }
    recorded.enumerated(keys::kFileFormat, keys::kFileFormatType,
                        options.codestreamOnly ? keys::kCodestreamOnly : keys::kJp2File);
}
