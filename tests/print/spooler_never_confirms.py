import socket, struct, sys, threading, time
# Answers Create-Job with a job id, takes Send-Document's request and document, never answers.
def attr(tag, name, value):
    return bytes([tag]) + struct.pack('>H', len(name)) + name + struct.pack('>H', len(value)) + value
def reply(req_id, job=None):
    body = struct.pack('>BBHI', 2, 0, 0, req_id) + b'\x01'
    body += attr(0x47, b'attributes-charset', b'utf-8') + attr(0x48, b'attributes-natural-language', b'en')
    if job is not None:
        body += b'\x02' + attr(0x21, b'job-id', struct.pack('>i', job)) + attr(0x23, b'job-state', struct.pack('>i', 3))
    body += b'\x03'
    return b'HTTP/1.1 200 OK\r\nContent-Type: application/ipp\r\nContent-Length: %d\r\n\r\n' % len(body) + body
def serve(c):
    f = c.makefile('rb')
    while True:
        line = f.readline()
        if not line:
            return
        headers = {}
        while True:
            h = f.readline()
            if h in (b'\r\n', b'\n', b''):
                break
            k, _, v = h.decode().partition(':')
            headers[k.strip().lower()] = v.strip()
        if headers.get('expect', '').lower() == '100-continue':
            c.sendall(b'HTTP/1.1 100 Continue\r\n\r\n')
        body = b''
        if headers.get('transfer-encoding', '').lower() == 'chunked':
            # the IPP header arrives first; the operation decides
            while len(body) < 8:
                n = int(f.readline().strip() or b'0', 16)
                if n == 0:
                    f.readline(); break
                body += f.read(n); f.readline()
            op, req_id = struct.unpack('>HI', body[2:8])
            if op != 5:
                while True:
                    n = int(f.readline().strip() or b'0', 16)
                    if n == 0:
                        f.readline(); break
                    f.read(n); f.readline()
                time.sleep(3600)
            while True:
                n = int(f.readline().strip() or b'0', 16)
                if n == 0:
                    f.readline(); break
                f.read(n); f.readline()
        else:
            body = f.read(int(headers.get('content-length', '0')))
            op, req_id = struct.unpack('>HI', body[2:8])
            if op != 5:
                time.sleep(3600)
        c.sendall(reply(req_id, 7))
s = socket.socket(); s.bind(('127.0.0.1', 0)); s.listen(16)
print(s.getsockname()[1], flush=True)
while True:
    c, _ = s.accept()
    threading.Thread(target=serve, args=(c,), daemon=True).start()
