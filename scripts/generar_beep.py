#!/usr/bin/env python3
"""Writes assets/audio/beep.wav: the cart's short beep (80 ms, 1.2 kHz sine, 16-bit PCM mono)."""
import math
import pathlib
import struct
import wave

TASA = 44100
DURACION = 0.080
FRECUENCIA = 1200.0
RAMPA = 0.008  # fade in and out, so the beep does not click

muestras = int(TASA * DURACION)
datos = bytearray()
for i in range(muestras):
    t = i / TASA
    envolvente = min(1.0, t / RAMPA, (DURACION - t) / RAMPA)
    datos += struct.pack("<h", int(0.45 * 32767 * envolvente * math.sin(2 * math.pi * FRECUENCIA * t)))

destino = pathlib.Path(__file__).resolve().parent.parent / "assets" / "audio" / "beep.wav"
destino.parent.mkdir(parents=True, exist_ok=True)
with wave.open(str(destino), "wb") as w:
    w.setnchannels(1)
    w.setsampwidth(2)
    w.setframerate(TASA)
    w.writeframes(bytes(datos))
