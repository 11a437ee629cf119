#!/usr/bin/env python3
"""Measures sound the program rendered or recorded, for the sound tests.

Each command prints its figures on one line, separated by blanks; levels are
in dB relative to a full-scale sine (dBFS), or to the tone for SINAD.

  lines WAV LINE_HZ        strongest level at a multiple of LINE_HZ, and the
                           strongest one elsewhere in 20 Hz..20 kHz
  level WAV HZ...          the level at each frequency
  band WAV LOW_HZ HIGH_HZ  the strongest level in the band, and its total power
  sinad RAW RATE HZ        SINAD of a tone in unsigned 8-bit samples, and the
                           strongest level away from the tone
  quiet RAW RATE           the strongest level in unsigned 8-bit samples
  step RAW16               largest step between two samples of raw 16-bit
                           little-endian mono, as a fraction of full scale
"""
import sys
import wave

import numpy as np

KAISER_BETA = 20  # side lobes far below 16 bits
LOBE_BINS = 12    # half the width of a tone's main lobe at that beta, and more
SETTLE_SECONDS = 0.2  # left off each end, so only the steady sound counts


def read_wav(path):
    with wave.open(path, 'rb') as w:
        rate = w.getframerate()
        data = np.frombuffer(w.readframes(w.getnframes()), dtype='<i2')
    return data.astype(np.float64) / 32768, rate


def read_u8(path):
    return (np.fromfile(path, dtype=np.uint8).astype(np.float64) - 128) / 128


def steady(x, rate):
    cut = int(SETTLE_SECONDS * rate)
    return x[cut:len(x) - cut] if len(x) > 4 * cut else x


def spectrum(x, rate):
    """Frequencies and amplitudes (1.0 = a full-scale sine)."""
    window = np.kaiser(len(x), KAISER_BETA)
    amplitude = np.abs(np.fft.rfft(x * window)) * 2 / window.sum()
    return np.fft.rfftfreq(len(x), 1 / rate), amplitude


def db(a):
    return 20 * np.log10(max(a, 1e-12))


def peak_near(freqs, amplitude, hz):
    step = freqs[1]
    centre = int(round(hz / step))
    lo, hi = max(centre - LOBE_BINS, 0), min(centre + LOBE_BINS + 1, len(amplitude))
    return amplitude[lo:hi].max()


def near_lines(freqs, line_hz):
    offset = np.abs(freqs - line_hz * np.round(freqs / line_hz))
    return offset <= LOBE_BINS * freqs[1]


def lines(path, line_hz):
    x, rate = read_wav(path)
    freqs, amplitude = spectrum(steady(x, rate), rate)
    band = (freqs >= 20) & (freqs <= 20000)
    on = near_lines(freqs, line_hz) & band & (freqs > LOBE_BINS * freqs[1])
    return db(amplitude[on].max()), db(amplitude[band & ~near_lines(freqs, line_hz)].max())


def level(path, *hz):
    x, rate = read_wav(path)
    freqs, amplitude = spectrum(steady(x, rate), rate)
    return tuple(db(peak_near(freqs, amplitude, h)) for h in hz)


def band(path, low, high):
    x, rate = read_wav(path)
    x = steady(x, rate)
    freqs, amplitude = spectrum(x, rate)
    inside = (freqs >= low) & (freqs <= high)
    power = np.abs(np.fft.rfft(x)) ** 2 * 2 / len(x) ** 2
    # Relative to a full-scale sine's power, one half.
    return db(amplitude[inside].max()), 10 * np.log10(max(power[inside].sum() / 0.5, 1e-24))


def sinad(path, rate, hz):
    x = steady(read_u8(path), rate)
    freqs, amplitude = spectrum(x, rate)
    power = amplitude ** 2
    tone = np.abs(freqs - hz) <= LOBE_BINS * freqs[1]
    rest = ~tone & (freqs > LOBE_BINS * freqs[1])
    return (10 * np.log10(max(power[tone].sum(), 1e-30) / max(power[rest].sum(), 1e-30)),
            db(amplitude[rest].max()))


def quiet(path, rate):
    x = steady(read_u8(path), rate)
    freqs, amplitude = spectrum(x, rate)
    return (db(amplitude[freqs > LOBE_BINS * freqs[1]].max()),)


def step(path):
    x = np.fromfile(path, dtype='<i2').astype(np.float64)
    return (np.abs(np.diff(x)).max() / 32768 if len(x) > 1 else 0.0,)


def main(argv):
    command, args = argv[1], argv[2:]
    if command == 'lines':
        figures = lines(args[0], float(args[1]))
    elif command == 'level':
        figures = level(args[0], *map(float, args[1:]))
    elif command == 'band':
        figures = band(args[0], float(args[1]), float(args[2]))
    elif command == 'sinad':
        figures = sinad(args[0], float(args[1]), float(args[2]))
    elif command == 'quiet':
        figures = quiet(args[0], float(args[1]))
    elif command == 'step':
        figures = step(args[0])
    else:
        sys.exit(__doc__)
    print(' '.join('%.2f' % f if abs(f) >= 0.01 else '%.6f' % f for f in figures))


if __name__ == '__main__':
    main(sys.argv)
