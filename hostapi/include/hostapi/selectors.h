/* The selectors a host passes to a format plug-in's entry, in calling order. */
#ifndef HOSTAPI_SELECTORS_H
#define HOSTAPI_SELECTORS_H

#include <stdint.h>

/* Each phase (read, options, estimate, write) takes four consecutive values in prepare, start,
   continue, finish order, so a selector minus its phase's prepare value gives the step: write
   continue 15 - 13 = 2. */
enum {
    formatSelectorAbout = 0,
    formatSelectorReadPrepare = 1,
    formatSelectorReadStart = 2,
    formatSelectorReadContinue = 3,
    formatSelectorReadFinish = 4,
    formatSelectorOptionsPrepare = 5,
    formatSelectorOptionsStart = 6,
    formatSelectorOptionsContinue = 7,
    formatSelectorOptionsFinish = 8,
    formatSelectorEstimatePrepare = 9,
    formatSelectorEstimateStart = 10,
    formatSelectorEstimateContinue = 11,
    formatSelectorEstimateFinish = 12,
    formatSelectorWritePrepare = 13,
    formatSelectorWriteStart = 14,
    formatSelectorWriteContinue = 15,
    formatSelectorWriteFinish = 16,
    formatSelectorFilterFile = 17
};

/* One past the largest selector (17), so it can size a table indexed by selector. */
enum { formatSelectorCount = 18 };

#endif
