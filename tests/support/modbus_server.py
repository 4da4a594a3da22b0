"""A Modbus TCP slave for the simulator tests, on Debian's pymodbus.

Usage: modbus_server.py PORT [SIZE]

Serves unit 1 (and any other unit id) on 127.0.0.1:PORT with four tables of SIZE entries
(default 100), addressed from 0: coil k and input status k hold k % 3 == 0, holding register
k holds 1000 + k, input register k holds 2000 + k. An address at or past SIZE is answered
with exception 02 (illegal data address).

Prints "ready" once the port is open. Then reads commands on stdin, one a line:
  get TABLE ADDRESS COUNT   prints the values, separated by blanks (TABLE: co di hr ir)
  set TABLE ADDRESS V...    stores the values, prints "ok"
  quit                      ends the program
"""
import logging
import os
import socket
import sys
import threading
import time

from pymodbus.datastore import ModbusSequentialDataBlock, ModbusServerContext, ModbusSlaveContext
from pymodbus.server import StartTcpServer

logging.disable(logging.CRITICAL)

FUNCTION_OF_TABLE = {"co": 1, "di": 2, "hr": 3, "ir": 4}


def make_context(size):
    slave = ModbusSlaveContext(
        co=ModbusSequentialDataBlock(0, [int(k % 3 == 0) for k in range(size)]),
        di=ModbusSequentialDataBlock(0, [int(k % 3 == 0) for k in range(size)]),
        hr=ModbusSequentialDataBlock(0, [1000 + k for k in range(size)]),
        ir=ModbusSequentialDataBlock(0, [2000 + k for k in range(size)]),
        zero_mode=True,
    )
    return ModbusServerContext(slaves=slave, single=True)


def wait_until_open(port):
    while True:
        try:
            socket.create_connection(("127.0.0.1", port), timeout=1).close()
            return
        except OSError:
            time.sleep(0.02)


def serve_commands(context, port):
    wait_until_open(port)
    print("ready", flush=True)
    for line in sys.stdin:
        words = line.split()
        if not words:
            continue
        if words[0] == "quit":
            break
        table, address = FUNCTION_OF_TABLE[words[1]], int(words[2])
        if words[0] == "get":
            values = context[0].getValues(table, address, int(words[3]))
            print(" ".join(str(int(v)) for v in values), flush=True)
        elif words[0] == "set":
            context[0].setValues(table, address, [int(v) for v in words[3:]])
            print("ok", flush=True)
    os._exit(0)


def main():
    port = int(sys.argv[1])
    size = int(sys.argv[2]) if len(sys.argv) > 2 else 100
    context = make_context(size)
    threading.Thread(target=serve_commands, args=(context, port), daemon=True).start()
    # Address reuse: a test starts a server again on the port of one it ended.
    StartTcpServer(context=context, address=("127.0.0.1", port), allow_reuse_address=True)


if __name__ == "__main__":
    main()
