#include "scripting.h"

void SkipReadDescriptor(FormatRecord* record) {
    PIDescriptorParameters* parameters = record->descriptorParameters;
    if (!parameters || !parameters->descriptor || !parameters->readDescriptorProcs) return;
    ReadDescriptorProcs* procs = parameters->readDescriptorProcs;
    PIReadDescriptor reader = procs->openReadDescriptorProc(parameters->descriptor, nullptr);
    if (!reader) return;
    DescriptorKeyID key;
    DescriptorTypeID type;
    int32_t flags;
    // Opening a file has no options: every key is passed over.
    while (procs->getKeyProc(reader, &key, &type, &flags)) continue;
    procs->closeReadDescriptorProc(reader);
    if (record->handleProcs) record->handleProcs->disposeProc(parameters->descriptor);
    parameters->descriptor = nullptr;
}

void WriteEmptyDescriptor(FormatRecord* record) {
    PIDescriptorParameters* parameters = record->descriptorParameters;
    if (!parameters || !parameters->writeDescriptorProcs) return;
    WriteDescriptorProcs* procs = parameters->writeDescriptorProcs;
    PIWriteDescriptor writer = procs->openWriteDescriptorProc();
    if (!writer) return;
    if (parameters->descriptor && record->handleProcs) record->handleProcs->disposeProc(parameters->descriptor);
    parameters->descriptor = nullptr;
    procs->closeWriteDescriptorProc(writer, &parameters->descriptor);
    parameters->recordInfo = plugInDescriptorRecordStep;
}
