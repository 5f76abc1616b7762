"""Clients that misbehave against a running server, one case a line, each with
how long a browser's page load (the page and its stylesheet) took while they
held on. Used by bench_connections.sh; usage: hostile_clients.py PORT [CASE...].

Cases: alone, slow_heads_15, slow_heads_50, idle_200, slow_bodies_50 (the page
load while they hold); head_flood (5 million header lines, 70 MB: the answer
and its time); pipelined (two GETs in one send: answers seen); refused_body (a
413 whose unsent body holds two requests: answers seen)."""
import socket
import sys
import threading
import time

PORT = int(sys.argv[1])
HOST = b"Host: 127.0.0.1:%d\r\n" % PORT
LIMIT = 100.0  # seconds a page load may take before it is given up


def connect():
    return socket.create_connection(("127.0.0.1", PORT))


def read_until_closed(s):
    """What the server sends until it closes; how the connection ended:
    "cerrada" (closed), "abierta" (still open at the socket's timeout), "cortada" (reset)."""
    answer = b""
    try:
        while True:
            piece = s.recv(65536)
            if not piece:
                return answer, "cerrada"
            answer += piece
    except socket.timeout:
        return answer, "abierta"
    except OSError:
        return answer, "cortada"


def page_load():
    """Seconds to load the page and its stylesheet, or None past LIMIT."""
    start = time.time()
    for path in (b"/", b"/static/style.css"):
        s = connect()
        s.settimeout(LIMIT)
        s.sendall(b"GET " + path + b" HTTP/1.1\r\n" + HOST + b"Connection: close\r\n\r\n")
        answer, ended = read_until_closed(s)
        s.close()
        if ended != "cerrada" or not answer.startswith(b"HTTP/1.1 200"):
            return None
    return time.time() - start


def hold(sockets, trickle):
    """Keeps the connections open; with trickle, sends one more header byte on
    each every 2 s (under a per-read timeout, never under a whole-head deadline)."""
    done = threading.Event()

    def run():
        while not done.wait(2.0):
            for s in sockets:
                try:
                    s.send(b"a")
                except OSError:
                    pass

    thread = threading.Thread(target=run, daemon=True)
    if trickle:
        thread.start()
    return done


def with_held(count, first_bytes, trickle=False):
    sockets = []
    for _ in range(count):
        s = connect()
        if first_bytes:
            s.sendall(first_bytes)
        sockets.append(s)
    done = hold(sockets, trickle)
    time.sleep(0.5)
    seconds = page_load()
    done.set()
    for s in sockets:
        s.close()
    return "carga de la página %s" % ("> %d s" % LIMIT if seconds is None else "%.3f s" % seconds)


def exchange(data, wait=5.0):
    s = connect()
    s.settimeout(wait)
    try:
        s.sendall(data)
    except OSError:
        pass
    answer, ended = read_until_closed(s)
    s.close()
    return answer, ended


def head_flood():
    s = connect()
    s.settimeout(LIMIT)
    start = time.time()
    sent = 0
    block = b"X-Relleno: 0123\r\n" * 10000
    try:
        s.sendall(b"GET / HTTP/1.1\r\n" + HOST)
        for _ in range(500):  # 5 million lines
            s.sendall(block)
            sent += len(block)
        s.sendall(b"\r\n")
    except OSError:
        pass
    answer, _ = read_until_closed(s)
    s.close()
    status = answer.split(b"\r\n", 1)[0].decode() or "(sin respuesta)"
    return "%s en %.2f s (%d MB enviados)" % (status, time.time() - start, sent // 1000000)


def pipelined():
    get = b"GET / HTTP/1.1\r\n" + HOST + b"\r\n"
    answer, ended = exchange(get + b"GET /static/style.css HTTP/1.1\r\n" + HOST + b"\r\n")
    return "%d de 2 respuestas (conexión %s)" % (answer.count(b"HTTP/1.1 200"), ended)


def refused_body():
    hidden = b"GET / HTTP/1.1\r\n" + HOST + b"\r\n"
    answer, ended = exchange(b"POST / HTTP/1.1\r\n" + HOST +
                                b"Content-Type: multipart/form-data; boundary=x\r\n"
                                b"Content-Length: 157286401\r\n\r\n" + hidden + hidden)
    statuses = [line.split(b" ")[1].decode() for line in answer.split(b"\r\n")
                if line.startswith(b"HTTP/1.1 ")]
    return "respuestas %s (conexión %s)" % (" ".join(statuses), ended)


CASES = {
    "alone": lambda: with_held(0, b""),
    "slow_heads_15": lambda: with_held(15, b"GET / HTTP/1.1\r\n" + HOST + b"X-Lento: ", True),
    "slow_heads_50": lambda: with_held(50, b"GET / HTTP/1.1\r\n" + HOST + b"X-Lento: ", True),
    "idle_200": lambda: with_held(200, b""),
    "slow_bodies_50": lambda: with_held(
        50, b"POST / HTTP/1.1\r\n" + HOST + b"Content-Type: multipart/form-data; boundary=x\r\n"
        b"Content-Length: 1048576\r\n\r\n--x\r\n", True),
    "pipelined": pipelined,
    "refused_body": refused_body,
    "head_flood": head_flood,
}

for name in sys.argv[2:] or CASES:
    print("%s: %s" % (name, CASES[name]()), flush=True)
