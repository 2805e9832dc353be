#pragma once
// The kinds of value the windows send to the meter and the generator, each with the limits of the entry
// rule: the lowest and highest value an instrument of the family takes, in the unit the command carries.
#include "util/entry_rule.h"

namespace meter_limits {

// Frequencies in GHz (generator frequencies, the meter's cal-factor frequency and sweep range): above 0,
// to 110 GHz, above every sensor and generator of the family.
inline constexpr entry::Limits kFrequencyGhz{0.0, 110.0, true};

// The internal trigger level in dBm: from -50, the lowest the windows have always taken, to +120, the
// top of a sensor's range (+20 dBm) raised by the largest offset the meter takes (kOffsetDb).
inline constexpr entry::Limits kTriggerLevelDbm{-50.0, 120.0};

// A generator's RF level in dBm, and the levels of a meter's power sweep: wider than any generator's
// range, so that only a level no generator can take is refused here.
inline constexpr entry::Limits kGeneratorLevelDbm{-150.0, 50.0};

// A fixed offset in dB.
inline constexpr entry::Limits kOffsetDb{-100.0, 100.0};

// The readout's trigger delay (from 0, the meter's own after a reset) and gate width, in the meter's
// unit for them: at most 1,000,000.
inline constexpr entry::Limits kTriggerDelay{0.0, 1e6};
inline constexpr entry::Limits kTriggerWidth{0.0, 1e6, true};

// Sweep times and dwell times in seconds: above 0, to 1000 s.
inline constexpr entry::Limits kSeconds{0.0, 1000.0, true};

// A generator's pulse period and width in ms: above 0, to 100 s.
inline constexpr entry::Limits kPulseMs{0.0, 1e5, true};

// A generator's AM rate in kHz: above 0, to 10 MHz. Its AM depth in percent.
inline constexpr entry::Limits kAmRateKhz{0.0, 1e4, true};
inline constexpr entry::Limits kAmDepthPct{0.0, 100.0};

// The steps of a generator's sweep: whole numbers from 1 to 100,000.
inline constexpr entry::Limits kSweepSteps{1.0, 1e5, false, true};

// The meter's trace collection period in ms: from 1 ns, shorter than any trace a meter of the family
// collects, to the profile's widest span of 7000 ms.
inline constexpr entry::Limits kCollectionPeriodMs{1e-6, 7000.0, true};

}  // namespace meter_limits
