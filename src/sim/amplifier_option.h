#pragma once
#include "sim/sweep_amplifier.h"

#include <QString>
#include <QStringList>
#include <optional>

class SettingsStore;
class SimMeter;

// The simulated amplifier the source-sweep bench puts between generator and sensors in place of its
// fixture, as the user asks for it: --sim-amplifier (the default amplifier), --sim-amplifier=SPEC, or
// the key Amplifier in the [Simulator] section; the command line wins. SPEC is "on", "off", or
// NAME=VALUE items separated by commas, each changing one figure of the default amplifier (gain 20 dB,
// 1 dB compression at 0 dBm input, flat; coupler and attenuator 20 dB):
//   gain (-20 to 60 dB at 1 GHz), p1 (input 1 dB compression point, -40 to 40 dBm at 1 GHz), gain-slope,
//   p1-slope (-2 to 2 dB per GHz), coupler (0 to 60 dB, generator to sensor A), attenuator (0 to 60 dB,
//   amplifier output to sensor B).
// An empty SPEC, an unknown item or a value outside its range is a problem.
namespace sim_sweep {

struct AmplifierRequest {
    std::optional<AmplifierPath> amplifier;  // none: the fixture stays
    QString problem;                         // a value that could not be read; the fixture then stays
};

// One SPEC; the problem names what is wrong in it.
AmplifierRequest amplifier_from_text(const QString& spec);
AmplifierRequest amplifier_request(const QStringList& arguments, const SettingsStore* settings);
// Puts the amplifier on the meter's source-sweep bench in place of its fixture.
void put_in(SimMeter& meter, const AmplifierPath& amplifier);
// "gain 20 dB, 1 dB compression at 0 dBm input (at 1 GHz), coupler 20 dB, attenuator 20 dB"
QString amplifier_summary(const AmplifierPath& amplifier);

}  // namespace sim_sweep
