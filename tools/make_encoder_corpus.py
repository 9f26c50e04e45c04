#!/usr/bin/env python3
"""Writes the seed inputs of the encoder fuzzer: one small input per kind of write, laid out as
fuzz/write_fuzz_driver.cpp reads them (layout, width, height, sampling, quality, flags, restart
byte, padding, mode byte, room, then optional tables, comment and planes, then pixels)."""
import math
import os
import sys

out = sys.argv[1] if len(sys.argv) > 1 else "fuzz/corpus/encoder"
os.makedirs(out, exist_ok=True)

# Layout indices of the driver's table.
BGR_YCC, RGB_YCC, RGBX_YCC, BGR_GREY, GREY_GREY, GREY_YCC, RGB_RGB = 0, 1, 2, 3, 5, 6, 7
YCC_PACKED, RGBA_RGBA, RGBA_YCCK, OTHER_TWO, OTHER_FOUR = 10, 11, 12, 14, 16
# Sampling indices: 4:4:4, 4:2:0, 4:2:2, four components 4:2:0 and 4:2:2.
S444, S420, S422, S4200, S4220 = 0, 1, 2, 3, 4
# Flags.
BOTTOM_UP, PROGRESSIVE, METHOD_A, STOP_EVERY_MCU = 0x01, 0x02, 0x04, 0x08
QUANT, HUFFMAN, COMMENT, PLANES = 0x10, 0x20, 0x40, 0x80
# Mode byte: low bits pick 9, 11, 13, 8, 10, 12; 0x20 /dev/full; 0x40 frame wider than rows;
# 0x10 a read after the fourth stopped call.
MEMORY, TABLES, ENTROPY, FILE = 0, 1, 2, 3


def pixels(count):
    """Smooth shading with a soft edge, like a small photograph."""
    data = bytearray()
    for i in range(count):
        data.append(int(128 + 90 * math.sin(i * 0.07)) & 0xFF)
    return bytes(data)


def seed(name, layout, width, height, sampling, quality, flags=0, restart=0, padding=0,
         mode=MEMORY, room=255, extra=b""):
    header = bytes([layout, width - 1, height - 1, sampling, quality & 0xFF, flags, restart,
                    padding, mode, room])
    with open(os.path.join(out, name), "wb") as f:
        f.write(header + extra + pixels(600))


seed("bgr_420", BGR_YCC, 40, 24, S420, 75)
seed("bgr_420_progressive", BGR_YCC, 33, 17, S420, 90, PROGRESSIVE)
seed("rgb_422_bottom_up_padded", RGB_YCC, 30, 20, S422, 50, BOTTOM_UP, padding=3)
seed("rgbx_444_method_a", RGBX_YCC, 17, 9, S444, 100, METHOD_A)
seed("grey_progressive_restart", GREY_GREY, 48, 16, S444, 60, PROGRESSIVE, restart=2)
seed("grey_to_ycc_stopped", GREY_YCC, 20, 20, S420, 80, STOP_EVERY_MCU, restart=3)
seed("rgb_coded_rgb_tables_then_entropy", RGB_RGB, 16, 16, S444, 75, 0, mode=TABLES)
seed("packed_422_entropy", YCC_PACKED, 31, 8, S422, 70, 0, mode=ENTROPY)
seed("ycck_420_progressive", RGBA_YCCK, 24, 24, S4200, 85, PROGRESSIVE)
seed("rgba_422_file", RGBA_RGBA, 20, 10, S4220, 40, 0, mode=FILE)
seed("full_disk", BGR_YCC, 64, 48, S420, 96, 0, mode=FILE | 0x20)
seed("small_memory", BGR_YCC, 64, 48, S420, 96, 0, room=3)
seed("read_after_stop", BGR_GREY, 32, 32, S444, 75, STOP_EVERY_MCU, mode=0x12)
seed("other_two_components", OTHER_TWO, 12, 12, S444, 75, PROGRESSIVE)
seed("other_four_of_seven", OTHER_FOUR, 12, 12, S444, 75)
seed("frame_wider_than_rows", BGR_YCC, 16, 16, S420, 75, 0, mode=0x42)
tables = bytes(range(1, 65)) * 2 + bytes([0, 1, 2])
seed("caller_quant_tables", BGR_YCC, 16, 16, S420, 50, QUANT, extra=tables)
# 250 codes of 3 to 16 bits for the symbols 0..249, as DC and AC table with id 0.
counts = bytes([0, 0, 3, 3, 3, 3, 3, 3] + [29] * 8)
seed("caller_huffman_tables", GREY_GREY, 16, 8, S444, 50, HUFFMAN,
     extra=(counts + bytes(range(256)) + bytes(64)) * 2 + bytes([0, 1]))
seed("comment", BGR_YCC, 8, 8, S444, 75, COMMENT, extra=bytes([20]))
seed("raw_coefficient_planes", BGR_YCC, 24, 16, S420, 75, PLANES, extra=bytes([0]))
seed("raw_sample_planes_progressive", BGR_YCC, 24, 16, S444, 75, PLANES | PROGRESSIVE,
     extra=bytes([1]))
print("wrote seeds to", out)
