#include "entropy/mq_encoder_states.h"

namespace corvane {

// The rows of kMqStateTable twice over, the second MPS after an LPS flipped
// where that row switches the sense.
const MqEncoderState kMqEncoderStates[kMqEncoderStateCount] = {
    {0x5601, 0, &kMqEncoderStates[2], &kMqEncoderStates[3]},  // 0, MPS 0
    {0x5601, 1, &kMqEncoderStates[3], &kMqEncoderStates[2]},  // 0, MPS 1
    {0x3401, 0, &kMqEncoderStates[4], &kMqEncoderStates[12]},  // 1, MPS 0
    {0x3401, 1, &kMqEncoderStates[5], &kMqEncoderStates[13]},  // 1, MPS 1
    {0x1801, 0, &kMqEncoderStates[6], &kMqEncoderStates[18]},  // 2, MPS 0
    {0x1801, 1, &kMqEncoderStates[7], &kMqEncoderStates[19]},  // 2, MPS 1
    {0x0AC1, 0, &kMqEncoderStates[8], &kMqEncoderStates[24]},  // 3, MPS 0
    {0x0AC1, 1, &kMqEncoderStates[9], &kMqEncoderStates[25]},  // 3, MPS 1
    {0x0521, 0, &kMqEncoderStates[10], &kMqEncoderStates[58]},  // 4, MPS 0
    {0x0521, 1, &kMqEncoderStates[11], &kMqEncoderStates[59]},  // 4, MPS 1
    {0x0221, 0, &kMqEncoderStates[76], &kMqEncoderStates[66]},  // 5, MPS 0
    {0x0221, 1, &kMqEncoderStates[77], &kMqEncoderStates[67]},  // 5, MPS 1
    {0x5601, 0, &kMqEncoderStates[14], &kMqEncoderStates[13]},  // 6, MPS 0
    {0x5601, 1, &kMqEncoderStates[15], &kMqEncoderStates[12]},  // 6, MPS 1
    {0x5401, 0, &kMqEncoderStates[16], &kMqEncoderStates[28]},  // 7, MPS 0
    {0x5401, 1, &kMqEncoderStates[17], &kMqEncoderStates[29]},  // 7, MPS 1
    {0x4801, 0, &kMqEncoderStates[18], &kMqEncoderStates[28]},  // 8, MPS 0
    {0x4801, 1, &kMqEncoderStates[19], &kMqEncoderStates[29]},  // 8, MPS 1
    {0x3801, 0, &kMqEncoderStates[20], &kMqEncoderStates[28]},  // 9, MPS 0
    {0x3801, 1, &kMqEncoderStates[21], &kMqEncoderStates[29]},  // 9, MPS 1
    {0x3001, 0, &kMqEncoderStates[22], &kMqEncoderStates[34]},  // 10, MPS 0
    {0x3001, 1, &kMqEncoderStates[23], &kMqEncoderStates[35]},  // 10, MPS 1
    {0x2401, 0, &kMqEncoderStates[24], &kMqEncoderStates[36]},  // 11, MPS 0
    {0x2401, 1, &kMqEncoderStates[25], &kMqEncoderStates[37]},  // 11, MPS 1
    {0x1C01, 0, &kMqEncoderStates[26], &kMqEncoderStates[40]},  // 12, MPS 0
    {0x1C01, 1, &kMqEncoderStates[27], &kMqEncoderStates[41]},  // 12, MPS 1
    {0x1601, 0, &kMqEncoderStates[58], &kMqEncoderStates[42]},  // 13, MPS 0
    {0x1601, 1, &kMqEncoderStates[59], &kMqEncoderStates[43]},  // 13, MPS 1
    {0x5601, 0, &kMqEncoderStates[30], &kMqEncoderStates[29]},  // 14, MPS 0
    {0x5601, 1, &kMqEncoderStates[31], &kMqEncoderStates[28]},  // 14, MPS 1
    {0x5401, 0, &kMqEncoderStates[32], &kMqEncoderStates[28]},  // 15, MPS 0
    {0x5401, 1, &kMqEncoderStates[33], &kMqEncoderStates[29]},  // 15, MPS 1
    {0x5101, 0, &kMqEncoderStates[34], &kMqEncoderStates[30]},  // 16, MPS 0
    {0x5101, 1, &kMqEncoderStates[35], &kMqEncoderStates[31]},  // 16, MPS 1
    {0x4801, 0, &kMqEncoderStates[36], &kMqEncoderStates[32]},  // 17, MPS 0
    {0x4801, 1, &kMqEncoderStates[37], &kMqEncoderStates[33]},  // 17, MPS 1
    {0x3801, 0, &kMqEncoderStates[38], &kMqEncoderStates[34]},  // 18, MPS 0
    {0x3801, 1, &kMqEncoderStates[39], &kMqEncoderStates[35]},  // 18, MPS 1
    {0x3401, 0, &kMqEncoderStates[40], &kMqEncoderStates[36]},  // 19, MPS 0
    {0x3401, 1, &kMqEncoderStates[41], &kMqEncoderStates[37]},  // 19, MPS 1
    {0x3001, 0, &kMqEncoderStates[42], &kMqEncoderStates[38]},  // 20, MPS 0
    {0x3001, 1, &kMqEncoderStates[43], &kMqEncoderStates[39]},  // 20, MPS 1
    {0x2801, 0, &kMqEncoderStates[44], &kMqEncoderStates[38]},  // 21, MPS 0
    {0x2801, 1, &kMqEncoderStates[45], &kMqEncoderStates[39]},  // 21, MPS 1
    {0x2401, 0, &kMqEncoderStates[46], &kMqEncoderStates[40]},  // 22, MPS 0
    {0x2401, 1, &kMqEncoderStates[47], &kMqEncoderStates[41]},  // 22, MPS 1
    {0x2201, 0, &kMqEncoderStates[48], &kMqEncoderStates[42]},  // 23, MPS 0
    {0x2201, 1, &kMqEncoderStates[49], &kMqEncoderStates[43]},  // 23, MPS 1
    {0x1C01, 0, &kMqEncoderStates[50], &kMqEncoderStates[44]},  // 24, MPS 0
    {0x1C01, 1, &kMqEncoderStates[51], &kMqEncoderStates[45]},  // 24, MPS 1
    {0x1801, 0, &kMqEncoderStates[52], &kMqEncoderStates[46]},  // 25, MPS 0
    {0x1801, 1, &kMqEncoderStates[53], &kMqEncoderStates[47]},  // 25, MPS 1
    {0x1601, 0, &kMqEncoderStates[54], &kMqEncoderStates[48]},  // 26, MPS 0
    {0x1601, 1, &kMqEncoderStates[55], &kMqEncoderStates[49]},  // 26, MPS 1
    {0x1401, 0, &kMqEncoderStates[56], &kMqEncoderStates[50]},  // 27, MPS 0
    {0x1401, 1, &kMqEncoderStates[57], &kMqEncoderStates[51]},  // 27, MPS 1
    {0x1201, 0, &kMqEncoderStates[58], &kMqEncoderStates[52]},  // 28, MPS 0
    {0x1201, 1, &kMqEncoderStates[59], &kMqEncoderStates[53]},  // 28, MPS 1
    {0x1101, 0, &kMqEncoderStates[60], &kMqEncoderStates[54]},  // 29, MPS 0
    {0x1101, 1, &kMqEncoderStates[61], &kMqEncoderStates[55]},  // 29, MPS 1
    {0x0AC1, 0, &kMqEncoderStates[62], &kMqEncoderStates[56]},  // 30, MPS 0
    {0x0AC1, 1, &kMqEncoderStates[63], &kMqEncoderStates[57]},  // 30, MPS 1
    {0x09C1, 0, &kMqEncoderStates[64], &kMqEncoderStates[58]},  // 31, MPS 0
    {0x09C1, 1, &kMqEncoderStates[65], &kMqEncoderStates[59]},  // 31, MPS 1
    {0x08A1, 0, &kMqEncoderStates[66], &kMqEncoderStates[60]},  // 32, MPS 0
    {0x08A1, 1, &kMqEncoderStates[67], &kMqEncoderStates[61]},  // 32, MPS 1
    {0x0521, 0, &kMqEncoderStates[68], &kMqEncoderStates[62]},  // 33, MPS 0
    {0x0521, 1, &kMqEncoderStates[69], &kMqEncoderStates[63]},  // 33, MPS 1
    {0x0441, 0, &kMqEncoderStates[70], &kMqEncoderStates[64]},  // 34, MPS 0
    {0x0441, 1, &kMqEncoderStates[71], &kMqEncoderStates[65]},  // 34, MPS 1
    {0x02A1, 0, &kMqEncoderStates[72], &kMqEncoderStates[66]},  // 35, MPS 0
    {0x02A1, 1, &kMqEncoderStates[73], &kMqEncoderStates[67]},  // 35, MPS 1
    {0x0221, 0, &kMqEncoderStates[74], &kMqEncoderStates[68]},  // 36, MPS 0
    {0x0221, 1, &kMqEncoderStates[75], &kMqEncoderStates[69]},  // 36, MPS 1
    {0x0141, 0, &kMqEncoderStates[76], &kMqEncoderStates[70]},  // 37, MPS 0
    {0x0141, 1, &kMqEncoderStates[77], &kMqEncoderStates[71]},  // 37, MPS 1
    {0x0111, 0, &kMqEncoderStates[78], &kMqEncoderStates[72]},  // 38, MPS 0
    {0x0111, 1, &kMqEncoderStates[79], &kMqEncoderStates[73]},  // 38, MPS 1
    {0x0085, 0, &kMqEncoderStates[80], &kMqEncoderStates[74]},  // 39, MPS 0
    {0x0085, 1, &kMqEncoderStates[81], &kMqEncoderStates[75]},  // 39, MPS 1
    {0x0049, 0, &kMqEncoderStates[82], &kMqEncoderStates[76]},  // 40, MPS 0
    {0x0049, 1, &kMqEncoderStates[83], &kMqEncoderStates[77]},  // 40, MPS 1
    {0x0025, 0, &kMqEncoderStates[84], &kMqEncoderStates[78]},  // 41, MPS 0
    {0x0025, 1, &kMqEncoderStates[85], &kMqEncoderStates[79]},  // 41, MPS 1
    {0x0015, 0, &kMqEncoderStates[86], &kMqEncoderStates[80]},  // 42, MPS 0
    {0x0015, 1, &kMqEncoderStates[87], &kMqEncoderStates[81]},  // 42, MPS 1
    {0x0009, 0, &kMqEncoderStates[88], &kMqEncoderStates[82]},  // 43, MPS 0
    {0x0009, 1, &kMqEncoderStates[89], &kMqEncoderStates[83]},  // 43, MPS 1
    {0x0005, 0, &kMqEncoderStates[90], &kMqEncoderStates[84]},  // 44, MPS 0
    {0x0005, 1, &kMqEncoderStates[91], &kMqEncoderStates[85]},  // 44, MPS 1
    {0x0001, 0, &kMqEncoderStates[90], &kMqEncoderStates[86]},  // 45, MPS 0
    {0x0001, 1, &kMqEncoderStates[91], &kMqEncoderStates[87]},  // 45, MPS 1
    {0x5601, 0, &kMqEncoderStates[92], &kMqEncoderStates[92]},  // 46, MPS 0
    {0x5601, 1, &kMqEncoderStates[93], &kMqEncoderStates[93]},  // 46, MPS 1
};

}  // namespace corvane
