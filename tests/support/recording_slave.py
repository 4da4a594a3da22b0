"""A Modbus TCP slave that records every request frame it receives, per connection, with its
arrival time: the slave of the tests across a faulty link (tests/net).

Usage: recording_slave.py ADDRESS PORT LOG

Listens on ADDRESS:PORT and prints "ready" once it does. Answers every request correctly
(any unit): holding and input register k hold 1000 + k, coil and input status k hold
k % 3 == 0; a write is confirmed and not stored; another function code gets exception 01.
Appends one JSON object a line to LOG, flushed at once:
  {"conn": N, "event": "open", "t": T}
  {"conn": N, "event": "frame", "t": T, "transaction": X, "unit": U, "function": F,
   "address": A, "quantity": Q, "frame": "HEX"}
  {"conn": N, "event": "end", "t": T, "how": "fin" | "reset" | "error"}
T is in seconds of CLOCK_MONOTONIC, the clock the test reads too; connections are numbered
from 1 in the order they were accepted.
"""
import json
import socket
import sys
import threading
import time

log_lock = threading.Lock()


def record(log, entry):
    entry["t"] = time.clock_gettime(time.CLOCK_MONOTONIC)
    with log_lock:
        log.write(json.dumps(entry) + "\n")
        log.flush()


def word(data, at):
    return (data[at] << 8) | data[at + 1]


def answer_pdu(pdu):
    function = pdu[0]
    if function in (1, 2) and len(pdu) >= 5:
        address, quantity = word(pdu, 1), word(pdu, 3)
        bits = bytearray((quantity + 7) // 8)
        for k in range(quantity):
            if (address + k) % 3 == 0:
                bits[k // 8] |= 1 << (k % 8)
        return bytes([function, len(bits)]) + bytes(bits)
    if function in (3, 4) and len(pdu) >= 5:
        address, quantity = word(pdu, 1), word(pdu, 3)
        values = b"".join(((1000 + address + k) & 0xFFFF).to_bytes(2, "big") for k in range(quantity))
        return bytes([function, len(values)]) + values
    if function in (5, 6, 15, 16) and len(pdu) >= 5:
        return pdu[:5]
    return bytes([function | 0x80, 1])


def serve(conn, number, log):
    stream = b""
    how = "fin"
    try:
        while True:
            data = conn.recv(65536)
            if not data:
                break
            stream += data
            while len(stream) >= 8 and len(stream) >= 6 + word(stream, 4):
                length = word(stream, 4)
                frame, stream = stream[: 6 + length], stream[6 + length :]
                pdu = frame[7:]
                record(log, {
                    "conn": number,
                    "event": "frame",
                    "transaction": word(frame, 0),
                    "unit": frame[6],
                    "function": pdu[0] if pdu else -1,
                    "address": word(pdu, 1) if len(pdu) >= 3 else -1,
                    "quantity": word(pdu, 3) if len(pdu) >= 5 else -1,
                    "frame": frame.hex(),
                })
                if pdu:
                    answer = answer_pdu(pdu)
                    conn.sendall(frame[:4] + (len(answer) + 1).to_bytes(2, "big") + frame[6:7] + answer)
    except ConnectionResetError:
        how = "reset"
    except OSError:
        how = "error"
    record(log, {"conn": number, "event": "end", "how": how})
    conn.close()


def main():
    address, port, log_path = sys.argv[1], int(sys.argv[2]), sys.argv[3]
    log = open(log_path, "a", encoding="utf-8")
    server = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    server.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    server.bind((address, port))
    server.listen(16)
    print("ready", flush=True)
    number = 0
    while True:
        conn, _ = server.accept()
        conn.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        number += 1
        record(log, {"conn": number, "event": "open"})
        threading.Thread(target=serve, args=(conn, number, log), daemon=True).start()


if __name__ == "__main__":
    main()
