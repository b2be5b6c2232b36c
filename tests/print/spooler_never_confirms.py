"""A spooler on loopback that makes jobs and never confirms anything else.

Get-Printer-Attributes gets an empty success and Create-Job a job id; any other request
(Send-Document with its document, Cancel-Job) is read whole and never answered. With
--cancel-not-possible, Cancel-Job is answered that the job can no longer be cancelled, as a
spooler answers for a job it printed. Prints the port it listens on, then serves until killed.
"""
import socket
import struct
import sys
import threading
import time

CREATE_JOB = 0x0005
CANCEL_JOB = 0x0008
GET_PRINTER_ATTRIBUTES = 0x000B
NOT_POSSIBLE = 0x0404


def attribute(tag, name, value):
    return (bytes([tag]) + struct.pack('>H', len(name)) + name +
            struct.pack('>H', len(value)) + value)


def response(request_id, status=0, job_id=None):
    body = struct.pack('>BBHI', 2, 0, status, request_id)
    body += b'\x01' + attribute(0x47, b'attributes-charset', b'utf-8')
    body += attribute(0x48, b'attributes-natural-language', b'en')
    if job_id is not None:
        body += b'\x02' + attribute(0x21, b'job-id', struct.pack('>i', job_id))
        body += attribute(0x23, b'job-state', struct.pack('>i', 3))
    body += b'\x03'
    return (b'HTTP/1.1 200 OK\r\nContent-Type: application/ipp\r\n'
            b'Content-Length: %d\r\n\r\n' % len(body) + body)


def read_body(stream, headers):
    if headers.get('transfer-encoding', '').lower() != 'chunked':
        return stream.read(int(headers.get('content-length', '0')))
    body = b''
    while True:
        size = int(stream.readline().strip() or b'0', 16)
        if size == 0:
            stream.readline()
            return body
        body += stream.read(size)
        stream.readline()


def serve(connection, cancel_not_possible):
    stream = connection.makefile('rb')
    while stream.readline():
        headers = {}
        while True:
            line = stream.readline()
            if line in (b'\r\n', b'\n', b''):
                break
            key, _, value = line.decode().partition(':')
            headers[key.strip().lower()] = value.strip()
        if headers.get('expect', '').lower() == '100-continue':
            connection.sendall(b'HTTP/1.1 100 Continue\r\n\r\n')
        body = read_body(stream, headers)
        operation, request_id = struct.unpack('>HI', body[2:8])
        if operation == CREATE_JOB:
            connection.sendall(response(request_id, job_id=7))
        elif operation == GET_PRINTER_ATTRIBUTES:
            connection.sendall(response(request_id))
        elif operation == CANCEL_JOB and cancel_not_possible:
            connection.sendall(response(request_id, NOT_POSSIBLE))
        else:
            time.sleep(3600)


listener = socket.socket()
listener.bind(('127.0.0.1', 0))
listener.listen(16)
print(listener.getsockname()[1], flush=True)
while True:
    client, _ = listener.accept()
    threading.Thread(target=serve, args=(client, '--cancel-not-possible' in sys.argv),
                     daemon=True).start()
